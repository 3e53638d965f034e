// Page 1 of the main window, "Content info".
#include "ui/main.h"

namespace kx {

namespace {
TPCheck* makeBox(QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
    auto* c = new TPCheck(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setCaption(QString::fromLatin1(caption));
    c->setGeometry(x, y, w, 19);
    return c;
}

QLabel* makeValue(QWidget* parent, const char* name, int x, int y, int w) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 16);
    return l;
}
}  // namespace

void TForm1::BuildContentPage() {
    Panel2 = new QFrame(Page1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(2, 2, 679, 340);

    // Left half: the plain facts.
    const int cx = 4, cw = 120, vx = 130, vw = 190;
    MakeCaption(QStringLiteral("Size:"), Panel2, cx, 10, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    FileSizeEdit = makeValue(Panel2, "FileSizeEdit", vx, 10, vw);
    MakeCaption(QStringLiteral("Extension:"), Panel2, cx, 32, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    ExtensMemo = makeValue(Panel2, "ExtensMemo", vx, 32, vw);
    MakeCaption(QStringLiteral("Created:"), Panel2, cx, 54, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    created_memo = makeValue(Panel2, "created_memo", vx, 54, vw);
    MakeCaption(QStringLiteral("Modified:"), Panel2, cx, 76, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    modified_memo = makeValue(Panel2, "modified_memo", vx, 76, vw);
    MakeCaption(QStringLiteral("Accessed:"), Panel2, cx, 98, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    accessed_memo = makeValue(Panel2, "accessed_memo", vx, 98, vw);
    MakeCaption(QStringLiteral("Content type:"), Panel2, cx, 122, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    content_text = makeBox(Panel2, "content_text", "Text / ASCII", vx, 120, 95);
    content_binary = makeBox(Panel2, "content_binary", "Binary", vx + 100, 120, 80);
    MakeCaption(QStringLiteral("First 16 bytes (HEX):"), Panel2, cx, 150, 200, 16);
    First16HEX = new QLineEdit(Panel2);
    First16HEX->setObjectName(QStringLiteral("First16HEX"));
    First16HEX->setReadOnly(true);
    First16HEX->setGeometry(cx, 168, 316, 21);
    MakeCaption(QStringLiteral("First 16 bytes (ASCII):"), Panel2, cx, 196, 200, 16);
    First16ASCII = new QLineEdit(Panel2);
    First16ASCII->setObjectName(QStringLiteral("First16ASCII"));
    First16ASCII->setReadOnly(true);
    First16ASCII->setGeometry(cx, 214, 316, 21);
    QFont fixed(QStringLiteral("Fixedsys"));
    fixed.setStyleHint(QFont::TypeWriter);
    First16ASCII->setFont(fixed);
    auto* note = new QLabel(QStringLiteral("NOTE: unprintable characters will be displayed as dots"), Panel2);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    note->setGeometry(cx, 242, 316, 16);

    auto* divider = new QFrame(Panel2);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setGeometry(328, 4, 4, 332);

    // Right half: attributes, then the header and content analysis.
    MakeCaption(QStringLiteral("File attributes:"), Panel2, 340, 6, 200, 16);
    at_arch = makeBox(Panel2, "at_arch", "Archive", 340, 24, 100);
    at_read = makeBox(Panel2, "at_read", "Read - only", 450, 24, 100);
    at_sys = makeBox(Panel2, "at_sys", "System", 560, 24, 100);
    at_hid = makeBox(Panel2, "at_hid", "Hidden", 340, 46, 100);
    at_tmp = makeBox(Panel2, "at_tmp", "Temporary", 450, 46, 100);
    at_comp = makeBox(Panel2, "at_comp", "Compressed", 560, 46, 100);

    auto* line = new QFrame(Panel2);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(336, 72, 338, 4);

    Button11 = new QPushButton(QStringLiteral("Analyze file header and content"), Panel2);
    Button11->setObjectName(QStringLiteral("Button11"));
    Button11->setGeometry(340, 82, 200, 25);
    Button12 = new QPushButton(QStringLiteral("<--What is this?"), Panel2);
    Button12->setObjectName(QStringLiteral("Button12"));
    Button12->setGeometry(546, 82, 126, 25);
    SkipFileContent_check = makeBox(Panel2, "SkipFileContent_check", "Skip file content", 340, 112, 140);

    TabbedNotebook2 = new QTabBar(Panel2);
    TabbedNotebook2->setObjectName(QStringLiteral("TabbedNotebook2"));
    TabbedNotebook2->setGeometry(340, 136, 332, 22);
    TabbedNotebook2->setExpanding(false);
    TabbedNotebook2->setUsesScrollButtons(true);

    Panel3 = new QFrame(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);
    Panel3->setGeometry(340, 158, 332, 176);
    MakeCaption(QStringLiteral("Extension:"), Panel3, 8, 6, 316, 14);
    HeaderEXT = new TMemo(Panel3);
    HeaderEXT->setObjectName(QStringLiteral("HeaderEXT"));
    HeaderEXT->setGeometry(8, 21, 316, 21);
    MakeCaption(QStringLiteral("File Type:"), Panel3, 8, 50, 316, 14);
    HeaderFileType = new TMemo(Panel3);
    HeaderFileType->setObjectName(QStringLiteral("HeaderFileType"));
    HeaderFileType->setGeometry(8, 65, 316, 40);
    MakeCaption(QStringLiteral("Related URL:"), Panel3, 8, 113, 316, 14);
    HeaderURL = new TMemo(Panel3);
    HeaderURL->setObjectName(QStringLiteral("HeaderURL"));
    HeaderURL->setGeometry(8, 128, 316, 21);
}

void TForm1::Populate_Content_Info() {}

}  // namespace kx
