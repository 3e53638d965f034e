// Page 0 of the main window, "Extension Info".
#include "ui/main.h"

namespace kx {

void TForm1::BuildExtensionPage() {
    ExtsTabPages = new QTabBar(Page0);
    ExtsTabPages->setObjectName(QStringLiteral("ExtsTabPages"));
    ExtsTabPages->setGeometry(2, 2, 679, 22);
    ExtsTabPages->setExpanding(false);

    Panel4 = new QFrame(Page0);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::Panel);
    Panel4->setFrameShadow(QFrame::Sunken);
    Panel4->setGeometry(2, 24, 679, 318);

    struct Row {
        const char* caption;
        TMemo** memo;
        const char* name;
        int x, y, w, h;
        bool scroll;
    };
    const Row rows[] = {
        {"Extension:", &extens, "extens", 8, 6, 320, 21, false},
        {"Program and/or Extension Function:", &ExtFunction, "ExtFunction", 8, 50, 320, 21, false},
        {"File Classification:", &FileClassification, "FileClassification", 8, 94, 320, 40, true},
        {"Company:", &Company, "Company", 8, 154, 320, 40, true},
        {"MIME Type:", &MIME, "MIME", 348, 6, 320, 62, true},
        {"Identifying Characters:", &IdentifyingChrs, "IdentifyingChrs", 348, 88, 320, 46, true},
        {"Program ID:", &ProgramID, "ProgramID", 348, 154, 320, 40, true},
        {"General Notes:", &GeneralNotes, "GeneralNotes", 8, 214, 660, 96, true},
    };
    for (const Row& r : rows) {
        MakeCaption(QString::fromLatin1(r.caption), Panel4, r.x, r.y, r.w, 14);
        *r.memo = new TMemo(Panel4, r.scroll);
        (*r.memo)->setObjectName(QString::fromLatin1(r.name));
        (*r.memo)->setGeometry(r.x, r.y + 15, r.w, r.h);
    }
}

void TForm1::ExtInfo(const std::string&) {}

}  // namespace kx
