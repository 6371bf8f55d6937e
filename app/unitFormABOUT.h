#pragma once
// The About box: the program's icon, name, version and copyright line.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace ff::ui {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QPushButton* OKButton = nullptr;

    void OKButtonClick();
};

} // namespace ff::ui
