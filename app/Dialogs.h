#pragma once
// The modal system dialogs, behind one seam so that tests can script them.
#include <QString>
#include <QStringList>

class QWidget;

namespace ff::ui {

class Dialogs {
public:
    // The simple message box: no icon, one "OK" button, the application title
    // as caption, centred on the screen.
    static void message(QWidget* parent, const QString& text);

    // Tests: record messages instead of showing them.
    static void setScripted(bool scripted);
    static QStringList takeMessages();
};

} // namespace ff::ui
