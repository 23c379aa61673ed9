#pragma once
// Fills in the links between features (app/frame/feature_links.h): the one place that knows which
// feature's window each link opens.

namespace ovalune::app {

class Shell;
struct FeatureLinks;

void linkFeatures(Shell& shell, FeatureLinks& links);

} // namespace ovalune::app
