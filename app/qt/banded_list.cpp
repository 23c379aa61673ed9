/*
 * Sets a list's palette so rows alternate white and the band colour, and the selected row keeps
 * its highlight when the list loses focus.
 */
#include "app/qt/banded_list.h"

#include <QAbstractItemView>
#include <QPalette>

namespace ovalune::app {

void bandList(QAbstractItemView* view, QColor band, bool banding) {
    QPalette p = view->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::AlternateBase, banding ? band : QColor(Qt::white));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // The inactive highlight copies the active one, so an unfocused list shows its selection
    // unchanged.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    view->setPalette(p);
    view->setAlternatingRowColors(banding);
}

} // namespace ovalune::app
