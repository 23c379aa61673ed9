#include "app/frame/startup.h"

#include "app/qt/text.h"
#include "core/model/install_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ovalune::app {

std::filesystem::path chooseWorkingDirectory(const QStringList& arguments) {
    const int i = arguments.indexOf("--workdir");
    QString dir = i >= 0 && i + 1 < arguments.size() ? arguments[i + 1]
                                                     : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return std::filesystem::path(pathBytes(QDir(dir).absolutePath()));
}

void copyExamples(const std::filesystem::path& workdir, const std::filesystem::path& programDir) {
    for (int n = 1; n <= 6; ++n) {
        const std::string name = "EXAMPLE" + std::to_string(n) + ".RET";
        const QString target = pathForQt((workdir / name).string());
        const std::filesystem::path shipped = findDataFile(programDir, name);
        if (QFile::exists(target) || shipped.empty())
            continue;
        QFile::copy(pathForQt(shipped.string()), target);
        // The installed files belong to the system; the user's copy must be editable and savable.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

StartupSwitches StartupSwitches::fromArguments(const QStringList& arguments) {
    StartupSwitches s;
    QStringList words;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == "--workdir" || a == "--write-manual") {
            ++i; // the option's value is a path, not switch text
            continue;
        }
        if (a.startsWith('-')) {
            words << a;
            continue;
        }
        // A scenario is a file that exists or one named as a scenario is; anything else is switch text.
        const QFileInfo file(a);
        if (s.scenarioFile.empty() && (file.isFile() || file.suffix().compare("ret", Qt::CaseInsensitive) == 0)) {
            s.scenarioFile = pathBytes(file.absoluteFilePath());
            continue;
        }
        words << a;
    }
    const QString line = words.join(' ');
    s.idOn = line.contains("IDON");
    s.lighter = line.contains("LIGHTER");
    s.darker = line.contains("DARKER");
    s.summary = line.contains("SUMMARY");
    return s;
}

} // namespace ovalune::app
