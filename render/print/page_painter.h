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

// The four fonts of a job, sized for `device` so each line is the layout's cell high and an average
// character the cell wide.
class PrintFonts {
public:
    PrintFonts(const PageScene& scene, const QPaintDevice* device);
    const QFont& font(PageFontRole role) const { return fonts_[static_cast<std::size_t>(role)]; }

private:
    std::array<QFont, kPageFontRoles> fonts_;
};

void paintPageScene(QPainter& painter, const PageScene& scene, const PrintFonts& fonts);

enum class PaintOutcome { Done, Cancelled, PageFailed };

// Paints the pages of `sequence` (page numbers of the job, 0 the title page) on the painter's paged
// device, one sheet each. `cancelled(pagesDone)` is asked between pages; true stops the job there.
PaintOutcome paintPrintJob(QPainter& painter, QPagedPaintDevice& device, const PrintJob& job,
                           const std::vector<int>& sequence, const std::function<bool(int)>& cancelled);

} // namespace ovalune::render
