// The "PE Details" window: the facts of core/pe_details.h for the current
// image, a tab per part with selectable text, and a graph of the entropy
// over the file with the sections and the overlay marked.
#pragma once

#include <QDialog>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/file_analysis.h"

class QTabWidget;

namespace kx {

// Block entropy (0 to 8 bits per byte) over the file offset; section borders
// as thin lines, the overlay shaded, a legend, and the block under the mouse
// in a tooltip.
class TEntropyGraph : public QWidget {
    Q_OBJECT
public:
    explicit TEntropyGraph(QWidget* parent = nullptr);
    void setData(const PeDetails& details, const PeImage& image, std::uint64_t fileSize);
    QSize sizeHint() const override { return {640, 300}; }
    // The block at a point of the plot, or none (the tests and the tooltip use it).
    std::optional<std::size_t> blockAt(QPoint p) const;
    QRect plotRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    std::vector<EntropyBlock> blocks_;
    struct Border {
        std::uint64_t offset;
        QString name;
    };
    std::vector<Border> sections_;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> overlay_;
    std::uint64_t size_ = 0;
};

class TPeDetailsForm : public QDialog {
    Q_OBJECT
public:
    explicit TPeDetailsForm(QWidget* parent = nullptr);
    // Fills the tabs for one image; `summary.Details` must be set.
    void ShowDetails(const PeSummary& summary, std::uint64_t fileSize);
    QTabWidget* Tabs = nullptr;
    TEntropyGraph* Graph = nullptr;
};

// Shows the details of the current image (`summary.Details` must be set) in
// a modal window over `parent`.
void ShowPeDetailsWindow(QWidget* parent, const PeSummary& summary, std::uint64_t fileSize);

}  // namespace kx
