#pragma once
// Draws the rows of the schedule list: banded by row parity, warnings in red, age lines cut into the
// columns of the list's header and boxed, every other line as one piece of text from the second column.

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>

class QHeaderView;

namespace ovalune::app {

class Shell;

class ScheduleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `header` gives the columns; the shell the band colour.
    ScheduleDelegate(Shell& shell, QHeaderView* header, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The colour a row's text is drawn in, and its background; exposed for tests.
    QColor textColour(const QString& text, bool selected) const;
    QColor background(int row, bool selected, const QPalette& palette) const;
    // Left edge of the free text of a line that is not an age line: one pixel into the second column.
    int textStart() const;
    // Whether a line that is not an age line is wider than the row it is drawn in.
    bool clipped(const QString& text, const QRect& row, const QFont& font) const;

    // Whether a cut line is drawn with a mark at its cut edge (its whole text is then its tooltip).
    bool elided(const QString& text, const QRect& row, const QFont& font) const;

    static QColor warningColour() { return QColor(204, 0, 0); }
    // Cell texts keep this far from a column's edge.
    static constexpr int kCellInset = 2;

private:
    Shell& shell_;
    QPointer<QHeaderView> header_;
};

} // namespace ovalune::app
