// Small widget classes shared by the windows.
#pragma once

#include <QLabel>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <functional>

namespace kx {

// A read-only text box with centred text (the pages' "memos").
class TMemo : public QTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr, bool scrollBar = false);
    // Replaces the text; every line is centred.
    void setMemoText(const QString& text);
    // The whole text, also when the box shows it shortened.
    QString memoText() const { return elide_ ? full_ : toPlainText(); }
    void setCentered(bool centred) { centred_ = centred; }
    // One line that never wraps: a text too long for the box loses its
    // middle to "…" and shows whole in the tool tip.
    void setElidedLine(bool on);
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
private:
    void showLine();
    void centreLines();
    bool centred_ = true;
    bool elide_ = false;
    QString full_;
};

// A caption that can be clicked.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// A page control whose page changes pass a rule first. The rule is asked for
// every change of the shown page, by the user or by the program, but not when
// the page asked for is already shown; it may refuse the change.
class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);
    std::function<void(int newTab, bool& allowChange)> OnChange;
    // The page that is really shown (the one the rule last allowed).
    int shownPage() const { return shown_; }
private:
    void onCurrentChanged(int index);
    int shown_ = -1;
    bool reverting_ = false;
};

// A read-only report list with whole-row selection and fixed columns whose
// headers do not react to clicks. A width of -1 keeps the default width.
QTreeWidget* MakeReportList(QWidget* parent, const QString& name, const QStringList& columns,
                            const QList<int>& widths);

// Fills the widget's background with `colour`.
void SetBackground(QWidget* w, const QColor& colour);

// The blue caption colour of the pages.
QColor CaptionBlue();
QLabel* MakeCaption(const QString& text, QWidget* parent, int x, int y, int w, int h,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

}  // namespace kx
