#include "app/results/schedule_delegate.h"

#include "app/frame/shell.h"
#include "app/qt/text.h"
#include "core/output/schedule_rules.h"

#include <QHeaderView>
#include <QPainter>
#include <QTextOption>

namespace ovalune::app {

namespace {

constexpr int kRowPadding = 4; // above and below the text, room for the box lines of age lines

// Tabs of free text stop every eight average characters, as report lists expand them.
QTextOption freeTextOption(const QFontMetrics& fm) {
    QTextOption o(Qt::AlignLeft | Qt::AlignVCenter);
    o.setWrapMode(QTextOption::NoWrap);
    o.setTabStopDistance(8.0 * fm.averageCharWidth());
    return o;
}

} // namespace

ScheduleDelegate::ScheduleDelegate(Shell& shell, QHeaderView* header, QObject* parent)
    : QStyledItemDelegate(parent), shell_(shell), header_(header) {}

QColor ScheduleDelegate::textColour(const QString& text, bool selected) const {
    if (selected)
        return Qt::white;
    return isWarningLine(latin1Bytes(text)) ? warningColour() : QColor(Qt::black);
}

QColor ScheduleDelegate::background(int row, bool selected, const QPalette& palette) const {
    if (selected)
        return palette.color(QPalette::Active, QPalette::Highlight);
    if (row % 2 == 1 && shell_.banding())
        return shell_.bandColour();
    return Qt::white;
}

int ScheduleDelegate::textStart() const {
    if (!header_ || header_->count() < 2)
        return 1;
    // Rows are drawn at their place in the scrolled list, so the column's own position is the offset.
    return header_->sectionPosition(1) + 1;
}

bool ScheduleDelegate::clipped(const QString& text, const QRect& row, const QFont& font) const {
    const QFontMetrics fm(font);
    const QRect needed = fm.boundingRect(QRect(0, 0, 1000000, row.height()), Qt::TextExpandTabs, text,
                                         8 * fm.averageCharWidth());
    return row.left() + textStart() + needed.width() > row.right();
}

bool ScheduleDelegate::elided(const QString& text, const QRect& row, const QFont& font) const {
    return !isYearLine(latin1Bytes(text)) && clipped(text, row, font);
}

void ScheduleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool selected = option.state & QStyle::State_Selected;
    const QRect r = option.rect;

    painter->save();
    painter->fillRect(r, background(index.row(), selected, option.palette));
    painter->setFont(option.font);
    painter->setPen(textColour(text, selected));

    const std::string line = latin1Bytes(text);
    if (isYearLine(line) && header_) {
        const auto tokens = yearLineTokens(line);
        for (int c = 0; c < kScheduleListColumns && c < header_->count(); ++c) {
            const int left = r.left() + header_->sectionPosition(c);
            const QRect cell(left + kCellInset, r.top(), header_->sectionSize(c) - 2 * kCellInset,
                             r.height());
            const Qt::Alignment align = (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            painter->drawText(cell, static_cast<int>(align),
                              latin1(tokens[static_cast<std::size_t>(c)]));
        }
        // Age lines are boxed so each age's block stands out from its events.
        painter->setPen(selected ? QColor(Qt::white) : option.palette.color(QPalette::Dark));
        painter->drawLine(r.left(), r.top(), r.right(), r.top());
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    } else {
        QRectF area(r.left() + textStart(), r.top(), r.width() - textStart(), r.height());
        // A line longer than the row ends in a mark, so a cut figure never passes for a whole one; the
        // list shows the whole line as its tooltip.
        const bool cut = clipped(text, r, option.font);
        const QString mark = QStringLiteral("\u2026");
        const int markWidth = option.fontMetrics.horizontalAdvance(mark) + kCellInset;
        if (cut)
            area.setRight(area.right() - markWidth);
        painter->setClipRect(cut ? area.toAlignedRect() : r);
        painter->drawText(area, text, freeTextOption(option.fontMetrics));
        if (cut) {
            painter->setClipRect(r);
            painter->drawText(QRect(r.right() - markWidth, r.top(), markWidth, r.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, mark);
        }
    }
    if (option.state & QStyle::State_HasFocus && selected) {
        painter->setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter->drawRect(r.adjusted(0, 1, -1, -2));
    }
    painter->restore();
}

QSize ScheduleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int width = header_ ? header_->length() : option.rect.width();
    return {width, option.fontMetrics.height() + kRowPadding};
}

} // namespace ovalune::app
