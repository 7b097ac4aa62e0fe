// The side-by-side view's rows: the alignment of the text results, each side
// of a row formatted only when the control draws or reads it.
#pragma once

#include "engine/sidebyside.h"
#include "pm/pairsource.h"
#include "pm/pm.h"

#include <cstdint>
#include <string>

struct Program;
struct Settings;

// The bytes of a line the view shows at most: a line of megabytes would make
// every paint of its row slow. Copying and Find read the whole line.
constexpr size_t kMostShownLineBytes = 4096;

class SideBySideSource : public pm::PairSource {
 public:
  SideBySideSource(const engine::Alignment& alignment, const USHORT& tab_width)
      : alignment_(alignment), tab_width_(tab_width) {}

  size_t rowCount() const override { return alignment_.rows(); }
  Row row(size_t index) const override;
  Changes changesAmong(size_t first, size_t last) const override;
  std::string accessibleText(size_t index) const override;


 private:
  Cell cell(size_t index, const engine::SideLine& side, bool new_side, unsigned tab_width) const;

  const engine::Alignment& alignment_;
  const USHORT& tab_width_;  // the setting, read at each draw
};

// Whether the side-by-side panes show the results: chosen, and the type is text.
bool side_by_side_shown(const Settings& settings);
// The results handed over since the last call, taken into the alignment and
// shown, when the panes show them (also as they come into view).
void side_by_side_take_results(Program& program);
// The results were emptied: the alignment and the panes, shown or not, let go
// of every row.
void side_by_side_results_emptied(Program& program);
// The rows are drawn anew (the tab width changed).
void side_by_side_redraw(Program& program);
