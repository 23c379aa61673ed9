// Where the main window opens, worked out without a display: a first start in the middle of the free
// area, a kept place kept, and either one pulled inside a screen smaller than the window.
#include "app/window/window_placement.h"

#include <QtTest>

using namespace ovalune::app;

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void staysInsideTheFreeArea_data();
    void staysInsideTheFreeArea();
};

void TestWindowPlacement::staysInsideTheFreeArea_data() {
    QTest::addColumn<bool>("hasSaved");
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("expected");
    const QSize first(900, 640);
    const QSize frame(10, 30);
    // A 1024x768 screen with a 32-pixel panel at the top; the first-start size fits.
    const QRect big(0, 32, 1024, 736);
    // 640x480 and 800x600 screens with nothing taken from them.
    const QRect vga(0, 0, 640, 480), svga(0, 0, 800, 600);
    QTest::newRow("first start, room to spare: centred") << false << QRect() << big << frame
                                                        << QRect(57, 65, 900, 640);
    QTest::newRow("first start on 640x480: the whole screen, frame included")
        << false << QRect() << vga << frame << QRect(0, 0, 630, 450);
    QTest::newRow("first start on 800x600") << false << QRect() << svga << frame << QRect(0, 0, 790, 570);
    QTest::newRow("kept place that fits stays") << true << QRect(40, 80, 700, 500) << big << frame
                                                << QRect(40, 80, 700, 500);
    QTest::newRow("kept place past the right and bottom edges moves in")
        << true << QRect(400, 300, 700, 500) << big << frame << QRect(314, 238, 700, 500);
    QTest::newRow("kept size from a larger screen shrinks to 640x480")
        << true << QRect(20, 60, 1200, 900) << vga << frame << QRect(0, 0, 630, 450);
    QTest::newRow("a screen not at the origin") << true << QRect(20, 60, 700, 500) << QRect(1024, 0, 800, 600)
                                                << frame << QRect(1024, 60, 700, 500);
    QTest::newRow("a screen below the least size: the least size, at its corner")
        << false << QRect() << QRect(0, 0, 500, 400) << frame << QRect(0, 0, 600, 370);
}

void TestWindowPlacement::staysInsideTheFreeArea() {
    QFETCH(bool, hasSaved);
    QFETCH(QRect, saved);
    QFETCH(QRect, available);
    QFETCH(QSize, frame);
    QFETCH(QRect, expected);
    const QRect r = startPlacement(hasSaved ? std::optional<QRect>(saved) : std::nullopt, QSize(900, 640), available,
                                   frame, QSize(600, 300));
    QCOMPARE(r, expected);
    if (available.width() >= 600 + frame.width())
        QVERIFY(available.contains(QRect(r.topLeft(), r.size() + frame)));
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
