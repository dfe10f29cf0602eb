#pragma once
// "关于Corvessa": the program's family, series, name and version.
#include <QDialog>

class QPushButton;

class About : public QDialog {
public:
    explicit About(QWidget* parent = nullptr);

    void Form_Load();
    void COMMAND1_Click();

private:
    void buildControls();

    QPushButton* COMMAND1 = nullptr;
};

namespace shell {
// Makes the About box reachable under "About".
void RegisterAboutBox();
} // namespace shell
