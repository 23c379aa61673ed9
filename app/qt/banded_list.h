#pragma once
// The look every banded list shares: rows on white and the band colour by parity (white throughout when
// banding is off), the selected row white on the selection colour even while the list has no focus.

#include <QColor>

class QAbstractItemView;

namespace ovalune::app {

void bandList(QAbstractItemView* view, QColor band, bool banding);

} // namespace ovalune::app
