#pragma once
// The bevelled panel as forms and the track bar use it; it is the custom
// panel with nothing added.

#include "viewer/controls/TTridentCustomPanel.h"

namespace quadrel {

class TTridentPanel : public TTridentCustomPanel {
    Q_OBJECT

public:
    using TTridentCustomPanel::TTridentCustomPanel;
};

}  // namespace quadrel
