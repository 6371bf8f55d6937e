#pragma once
// The main window: six option pages, the menu, the help links and the About
// box. The settings of a conversion live in the pages' controls.
#include "settings/ConversionSettings.h"
#include "settings/DefaultsStore.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QApplication;
class QMenu;
class QTabWidget;

namespace ff::ui {

class ConversionPage;
class CommonPage;
class LogoPage;
class FontsPage;
class WatermarkPage;
class ExclusionPage;
class OptionPage;

// Start-up step of the program entry: the application's title and icon.
void InitApplication(QApplication& app);
// "Zelmora Folioforge Pro".
QString ApplicationTitle();

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    QTabWidget* PageControl1 = nullptr;
    ConversionPage* TabSheet1 = nullptr; // "conversion"
    CommonPage* TabSheet2 = nullptr;     // "Common"
    LogoPage* TabSheet3 = nullptr;       // "Logo"
    FontsPage* TabSheet4 = nullptr;      // "Embedded fonts"
    WatermarkPage* TabSheet8 = nullptr;  // "Watermark"
    ExclusionPage* TabSheet7 = nullptr;  // "Exclusion applications"

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Conversion1 = nullptr;
    QAction* General1 = nullptr;
    QAction* Logo1 = nullptr;
    QAction* Embeddedfonts1 = nullptr;
    QAction* Watermark1 = nullptr;
    QAction* Exclusionapplications1 = nullptr;
    QAction* Close1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* ZelmoraWebSite1 = nullptr;
    QAction* Emailsupport1 = nullptr;
    QAction* About1 = nullptr;

    QString userprivatecommpath; // the defaults folder
    QString sourcefile;          // the PDF being converted
    QString targetfile;          // its output
    QStringList listviewstring2; // names of the additional files

    // The settings as the controls hold them at this moment.
    ConversionSettings& settings();
    // Puts settings into every page and applies the visibility rules.
    void applySettings(const ConversionSettings& s);
    // The refresh step: the six visibility rules.
    void refresh();

    // Menu.
    void Conversion1Click();
    void General1Click();
    void Logo1Click();
    void Embeddedfonts1Click();
    void Watermark1Click();
    void Exclusionapplications1Click();
    void Close1Click();
    void ZelmoraWebSite1Click();
    void Emailsupport1Click();
    void About1Click();

    // Defaults.
    void Button15Click(); // save "general.jsn"
    void Button27Click(); // load "general.jsn"
    void Button19Click(); // save "logo.jsn"
    void Button20Click(); // load "logo.jsn"
    void Button10Click(); // save "watermark.jsn"
    void Button11Click(); // load "watermark.jsn"
    void Button7Click();  // save "excludeapp.jsn"
    void Button8Click();  // load "excludeapp.jsn"

    // The Convert command.
    void ConvertBatchClick();

private:
    void FormCreate();
    void buildMenu();
    void saveDefaults(DefaultsPage page);
    void loadDefaults(DefaultsPage page);
    OptionPage* pageOf(DefaultsPage page) const;

    ConversionSettings m_settings;
};

} // namespace ff::ui
