#pragma once
// Paints laid-out printed pages on any Qt paint device: a PDF writer now, a printer later, through the
// same calls. The fonts are chosen once per job from the installed families of the stored font's
// character and sized to the layout's character cell.

#include "core/output/print_layout.h"

#include <QFont>

#include <array>
#include <functional>
#include <vector>

class QPainter;
class QPaintDevice;
class QPagedPaintDevice;

namespace ovalune::render {

// The installed family for a stored face: the face itself when it is installed, else the system's
// family of the same character.
QString printFamily(FontCharacter character, const std::string& face);

// The fonts of a job, sized for `device` so each line is the layout's cell high and an average
// character the cell wide.
class PrintFonts {
public:
    PrintFonts(const PageScene& scene, const QPaintDevice* device);
    // The fonts of pages 0..pageCount of a job, with the figures set small enough that the widest
    // figure of any page fits its column whole.
    static PrintFonts forJob(const PrintLayout& layout, int pageCount, const QPaintDevice* device);
    const QFont& font(PageFontRole role) const { return fonts_[static_cast<std::size_t>(role)]; }

private:
    std::array<QFont, kPageFontRoles> fonts_;
};

// True when the text of `op` in `font` fits its cell on `device`. The painter shortens visibly any
// text that does not.
bool textFits(const PageOp& op, const QFont& font, const QPaintDevice* device);

void paintPageScene(QPainter& painter, const PageScene& scene, const PrintFonts& fonts);

enum class PaintOutcome { Done, Cancelled, PageFailed };

// Paints the pages of `sequence` (page numbers of the job, 0 the title page) on the painter's paged
// device, one sheet each. `cancelled(pagesDone)` is asked between pages; true stops the job there.
PaintOutcome paintPrintJob(QPainter& painter, QPagedPaintDevice& device, const PrintJob& job,
                           const std::vector<int>& sequence, const std::function<bool(int)>& cancelled);

} // namespace ovalune::render
