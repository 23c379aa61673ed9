#pragma once
// The shapes shared by the chart arithmetic, the plot files, the painter and the graph pane: what a
// chart is drawn from (GraphData), the state the pane keeps between paints (GraphViewState), the
// numbers one drawing leaves behind for hit-testing (ChartGeometry), and the drawing itself as a list
// of device-unit primitives (Scene) that any painter can replay.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ovalune::graphs {

inline constexpr int kGraphColumns = 20; // the columns of a result row; column 0 is the age
inline constexpr int kGraphGroups = 10;
inline constexpr int kMaxAccountsPerChart = 10;

enum class GraphKind : int {
    NetWorth = 1,
    IncomingOutgoing = 2,
    Incoming = 3,
    Outgoing = 4,
    Accounts = 5,
    Pie = 6,
    Groups = 7,
};
// A plot file names the kind shown at the run by its number, 0 (none) to this.
inline constexpr int kLastGraphKind = static_cast<int>(GraphKind::Groups);

using GraphRow = std::array<float, kGraphColumns>;

// One projection as the charts see it: taken from a finished run or read back from a plot file.
struct GraphData {
    int kind_at_run = static_cast<int>(GraphKind::NetWorth); // line 1 of a plot file
    std::array<std::string, 3> header;    // "File: ...", "Date: ...", "Time: ..." (or the report titles)
    std::vector<GraphRow> rows;           // one per recorded age, in order
    std::vector<std::string> account_names;        // in the order of the balances
    std::vector<std::vector<float>> balances;      // [row][account], at the top of the row's age
    std::array<std::string, kGraphGroups> group_names;
    std::vector<int> account_groups;               // group number 0..9 of each account
    float end_age = 0;                             // the scenario's end age (zoom limit, panel's last line)
    // Per whole age (index = age) for the summary panel. Empty when the data came from a file; the
    // panel then reads the row's own columns.
    struct ByAge {
        std::vector<float> investment, tax_free, retirement, assets, equity, debt;
    } by_age;
    // A chart of named curves over a running number (the refinance and trade-off files): drawn as
    // the accounts chart of every curve under this title, with the x-axis numbered by column 0.
    std::string curves_title;
    // What the amounts are when not each age's own dollars ("in today's dollars (age 55)"): drawn over
    // the value axis so no chart shows a deflated figure unlabelled.
    std::string amounts_label;
};

enum class ChartStyle : int { Lines = 0, FlatBars = 1, Bars3D = 2 };

struct GraphViewState {
    GraphKind graphKind = GraphKind::NetWorth;
    GraphKind previousKind = GraphKind::NetWorth;
    std::string graphTitle = "NET WORTH";
    int firstAccount = 0;
    int accountCount = 0;
    bool summary = false;  // the four-part summary tab
    int quadrant = 0;      // 0 single graph; 1..3 summary charts; 4 the value panel
    int pointerChart = 0;  // 0 none, 1..3: the summary chart the pointer was last over
    int firstRow = 0;
    float rowCount = 0;
    bool zoomed = false;
    int zoomStartAge = 0; // 0 = not marked
    int zoomEndAge = 0;
    float zoomTop = 0;
    ChartStyle style = ChartStyle::Lines;
    bool legendInFront = false;
    bool legendHidden = false;
    int pieRow = 0;
    bool printing = false;
    int printLayout = 0; // 0 whole page, 1..4 a quarter of a four-graph page
    bool bandingDarker = false;
};

struct AxisScale {
    float axisMin = 0;
    float axisMax = 0;
    float axisRange = 1;
    float axisStep = 0.1f;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct PlotFrame {
    Rect frame;
    int lineHeight = 0;
    int charWidth = 0;
    int plotLeft = 0;
    int plotBottom = 0;
    int plotWidth = 0;
    int plotHeight = 0;
    int gridStep = 0;
    int columnWidth = 0;
    int tick = 4;
    int zeroY = 0;
    Rect legend;
};

// What one drawing leaves for the pane to map the pointer to a row, a value or a slice.
struct ChartGeometry {
    bool drawn = false;
    GraphKind kind = GraphKind::NetWorth;
    PlotFrame plot;
    AxisScale scale;
    bool pie = false;
    int pieCentreX = 0, pieCentreY = 0, pieRadius = 0;
    std::vector<double> cumulative;      // c[0] = 0 .. c[n] = T
    std::vector<std::string> sliceNames; // n names
    Rect pieLegend;
};

// Text metrics of the graph font on the target device (the font is monospaced, so a text's width
// is its length times charWidth).
struct TextMetrics {
    int lineHeight = 16; // text height plus external leading
    int charWidth = 8;
    int textHeight = 14;
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

enum class FontRole { Graph, Label }; // the monospaced graph font; the bold serif of value labels

struct DrawOp {
    enum class Type { Polyline, Polygon, Rect, Ellipse, Pie, Text, Clip, Unclip };
    Type type = Type::Polyline;
    bool pen = true; // outline drawn
    Rgb penColour;
    int penWidth = 1;
    bool fill = false;
    Rgb fillColour;
    // Polyline/Polygon: the points. Rect/Ellipse/Clip: two corners (left, top), (right, bottom).
    // Pie: the bounding box corners of the full circle.
    std::vector<Point> points;
    double startAngle = 0; // Pie, radians, clockwise on screen from 3 o'clock
    double spanAngle = 0;
    // Text: drawn with its top-left corner at points[0].
    std::string text;
    FontRole font = FontRole::Graph;
    bool opaque = false; // text background filled with `fillColour`
};

struct Scene {
    int width = 0, height = 0;
    std::vector<DrawOp> ops;
};

} // namespace ovalune::graphs
