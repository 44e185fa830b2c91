#pragma once
// The Monitor tab's strip of GPIO boxes: one block per box marked for the
// Monitor page. For now a block is the box's name and its state in words;
// the drawing of each input and relay comes with the GPIO window.
#include "model/GPIOBoxDef.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

// What a live client last read of a box.
struct GPIOLive {
    std::optional<std::vector<bool>> inputs;
    std::optional<std::vector<bool>> relays;
    std::string stateText;
    bool good = false;
};

struct GPIOBlock {
    std::string name;
    std::string text;
    bool good = false;
    bool operator==(const GPIOBlock&) const = default;
};

namespace GPIOView {
// The block of one box: from its live state when there is one, else from
// its definition alone (suspended, starting, or without an address).
GPIOBlock block(const GPIOBoxDef& box, const std::optional<GPIOLive>& live);
}  // namespace GPIOView

class GPIOStripView : public QWidget {
public:
    explicit GPIOStripView(QWidget* parent = nullptr);
    static constexpr int height = 44;
    const std::vector<GPIOBlock>& blocks() const { return blocks_; }
    // Redraws when the blocks differ from those shown.
    void setBlocks(std::vector<GPIOBlock> blocks);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<GPIOBlock> blocks_;
};
