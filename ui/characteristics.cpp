/*
 * Builds a modal tool dialog that shows a section's characteristics as fifteen check boxes in a
 * raised panel, captioned from kSectionFlags in the same order as flagBoxes. showCharacteristics
 * ticks each box from its mask. Each box's mouse-down is tied to keepBoxUnchanged, so the boxes
 * show the value but a press does not change it.
 */
#include "ui/characteristics.h"

#include <QFrame>
#include <QPushButton>

#include "controls/PCheck.h"
#include "core/pe.h"

namespace kx {

SectionFlagsWindow::SectionFlagsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("sectionFlagsWindow"));
    setWindowTitle(QStringLiteral("Section characteristics"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(329, 318);
    setModal(true);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setGeometry(8, 8, 230, 302);

    // Six groups set apart by small gaps: 1-4, 5-8, 9, 10, 11, 12-14, 15.
    const int groupStart[] = {0, 4, 8, 9, 10, 11, 14};
    int y = 6;
    // A 6-pixel gap goes before the first box of each listed group except the first. Box 5 (i = 4)
    // sits at 6 + 4·17 + 6 = 80, and box 15 at 6 + 14·17 + 36 = 280, ending at 297 inside the
    // 302-pixel panel.
    for (int i = 0; i < 15; ++i) {
        for (int g : groupStart)
            if (g == i && i > 0) y += 6;
        auto* box = new TPCheck(frame);
        box->setObjectName(QStringLiteral("flagBox%1").arg(i + 1));
        box->setCaption(QString::fromLatin1(kSectionFlags[i].caption));
        box->setGeometry(6, y, 218, 17);
        box->setHotTrack(false);
        box->setShowHandCursor(false);
        box->setShowFocused(false);
        box->setPlayMusic(false);
        // Every box's mouse-down runs keepBoxUnchanged with that box.
        connect(box, &TPCheck::OnMouseDown, this, [this, box] { keepBoxUnchanged(box); });
        flagBoxes[i] = box;
        y += 17;
    }

    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(246, 8, 75, 25);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void SectionFlagsWindow::showCharacteristics(std::uint32_t characteristics) {
    for (std::size_t i = 0; i < flagBoxes.size(); ++i)
        flagBoxes[i]->setChecked((characteristics & kSectionFlags[i].mask) != 0);
}

// Inverts the box's state at mouse-down, to cancel the change the press makes.
void SectionFlagsWindow::keepBoxUnchanged(TPCheck* pressed) { pressed->setChecked(!pressed->Checked()); }

}  // namespace kx
