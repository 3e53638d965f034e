// TForm4: spells out fifteen flags of a section's Characteristics value as
// display-only check boxes.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <array>
#include <cstdint>

#include "controls/PCheck.h"

namespace kx {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // Sets every box from its bit of `characteristics`.
    void ShowCharacteristics(std::uint32_t characteristics);
    // The mouse-down handler of all fifteen boxes: undoes the press.
    void PCheck5MouseDown(TPCheck* sender);

    std::array<TPCheck*, 15> PCheck{};  // PCheck1 .. PCheck15
    QPushButton* Button1 = nullptr;     // "Close"
};

extern TForm4* Form4;

}  // namespace kx
