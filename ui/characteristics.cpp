#include "ui/characteristics.h"

#include <QFrame>

#include "core/pe.h"

namespace kx {

TForm4* Form4 = nullptr;


TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    Form4 = this;
    setObjectName(QStringLiteral("Form4"));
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
    for (int i = 0; i < 15; ++i) {
        for (int g : groupStart)
            if (g == i && i > 0) y += 6;
        auto* box = new TPCheck(frame);
        box->setObjectName(QStringLiteral("PCheck%1").arg(i + 1));
        box->setCaption(QString::fromLatin1(kSectionFlags[i].caption));
        box->setGeometry(6, y, 218, 17);
        box->setHotTrack(false);
        box->setShowHandCursor(false);
        box->setShowFocused(false);
        box->setPlayMusic(false);
        connect(box, &TPCheck::OnMouseDown, this, [this, box] { PCheck5MouseDown(box); });
        PCheck[i] = box;
        y += 17;
    }

    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(246, 8, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
}

void TForm4::ShowCharacteristics(std::uint32_t characteristics) {
    for (std::size_t i = 0; i < PCheck.size(); ++i)
        PCheck[i]->setChecked((characteristics & kSectionFlags[i].mask) != 0);
}

void TForm4::PCheck5MouseDown(TPCheck* sender) { sender->setChecked(!sender->Checked()); }

}  // namespace kx
