#pragma once
// Windows of their own for graph files: the charts of a plot file (the last projection's
// "plotinf01.tmp", a saved .KVP, the calculators' "ref.tmp" and "trade.tmp"), and the comparison of
// up to four saved projections on one chart. They read only files, so they stay open and usable
// beside the main window whatever it does.

#include "core/engine/deflator.h"
#include "core/graphs/graph_compare.h"
#include "core/graphs/graph_types.h"

#include <QMainWindow>

#include <filesystem>
#include <optional>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;

namespace ovalune::app {

class ChartWidget;
class Shell;

class GraphWindow : public QMainWindow {
    Q_OBJECT
public:
    GraphWindow(Shell& shell, QWidget* parent = nullptr);

    // Reads `file` and shows its charts; a file the reader refuses is reported and the window keeps
    // what it showed. True when the file was read.
    bool openFile(const std::filesystem::path& file);
    // File > Open: a saved plot file chosen by the user.
    void openChosenFile();

    ChartWidget* chart() const { return chart_; }
    QComboBox* kindBox() const { return kinds_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void fillKinds();
    void kindChosen(int index);
    // The file's amounts in the dollars the user chose.
    graphs::GraphData shownData() const;

    Shell& shell_;
    graphs::GraphViewState view_;
    ChartWidget* chart_ = nullptr;
    QComboBox* kinds_ = nullptr;
    std::filesystem::path file_;
    graphs::GraphData fileData_;
    // The plan's inflation when the file is the last run's own; a saved file of another plan has none.
    std::optional<Deflator> deflator_;
};

// A new graph window on `file`, or nothing (after the reader's message) when the file is refused.
// The window closes with `parent`; a modal dialog may be the parent, and its children stay usable.
GraphWindow* openGraphWindow(Shell& shell, const std::filesystem::path& file, QWidget* parent);

class CompareGraphsWindow : public QMainWindow {
    Q_OBJECT
public:
    CompareGraphsWindow(Shell& shell, QWidget* parent = nullptr);

    // Adds a saved projection; refused files and a fifth file are reported and left out.
    bool addFile(const std::filesystem::path& file);
    void addChosenFile();
    void removeFile(int index);
    void chooseSeries(int index);

    ChartWidget* chart() const { return chart_; }
    QListWidget* fileList() const { return list_; }
    QComboBox* seriesBox() const { return series_; }

private:
    void refresh();

    Shell& shell_;
    graphs::GraphViewState view_;
    ChartWidget* chart_ = nullptr;
    QListWidget* list_ = nullptr;
    QComboBox* series_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    std::vector<graphs::ComparedFile> files_;
    std::vector<graphs::CompareSeries> choices_;
};

} // namespace ovalune::app
