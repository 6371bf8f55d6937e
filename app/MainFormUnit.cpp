/*
 * Builds the main window as a tab widget of six option pages with a File and Help menu, and routes
 * the pages' buttons to window handlers. The controls themselves are the settings. settings() has
 * every page store into one member ConversionSettings, while applySettings and loadDefaults push
 * values back and then refresh visibility. Defaults are saved and loaded per page group, and any
 * IoError is shown in a dialog. The Convert button runs ConvertBatch with a stack-local
 * MainBatchHost that turns the batch's requests into actions on this window's pages.
 */
#include "app/MainFormUnit.h"

#include "app/CommonPage.h"
#include "app/ConversionPage.h"
#include "app/ExclusionPage.h"
#include "app/FontsPage.h"
#include "app/GuiBatch.h"
#include "app/LogoPage.h"
#include "app/ProgramIcon.h"
#include "app/WatermarkPage.h"
#include "app/unitFormABOUT.h"
#include "conversion/ConvertBatch.h"
#include "platform/Dialogs.h"
#include "util/Maker.h"
#include "util/UnitCommentfunctions.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

namespace ff::ui {

namespace {
// Client area in pixels; the constructor adds the menu bar's height to the window height.
constexpr int kClientWidth = 600;
constexpr int kClientHeight = 515;

// The Convert command's view of the main window.
class MainBatchHost : public GuiBatchHost {
public:
    // The window is passed as owner so that GuiBatchHost's dialogs are parented to it; the host
    // lives only for one ConvertBatchClick call.
    explicit MainBatchHost(TFormMain& w) : GuiBatchHost(&w), m_w(w) {}
    // Filled from the controls each time the command or a job asks.
    ConversionSettings& settings() override
    {
        // m_read remembers the returned object so runJob can read the job's result back. It is the
        // window's m_settings, refilled from the controls on every call.
        m_read = &m_w.settings();
        return *m_read;
    }
    void showWatermarkPage() override
    {
        m_w.PageControl1->setCurrentWidget(m_w.TabSheet8);
        m_w.TabSheet8->Edit37->setFocus();
    }
    // Clicking the page's own buttons reuses whatever handlers those buttons have.
    void addFilesClick() override { m_w.TabSheet1->bitb1->click(); }
    void outputFolderClick() override { m_w.TabSheet1->SpeedButton2->click(); }
    void enableOpenOutputFolder() override { m_w.TabSheet1->Button6->setEnabled(true); }
    JobOutcome runJob(const QString& source, const QString& target) override
    {
        // Set before the job runs, so the window's fields name the pair being converted.
        m_w.sourcefile = source;
        m_w.targetfile = target;
        // GuiBatchHost::runJob calls settings() to build the job window, so m_read is set by the
        // time the job returns.
        const JobOutcome outcome = GuiBatchHost::runJob(source, target);
        // The job trims the navigate address it read; the field shows what it used.
        if (m_read)
            m_w.TabSheet2->Edit22->setText(m_read->avigatebuttontext);
        return outcome;
    }

private:
    TFormMain& m_w;
    ConversionSettings* m_read = nullptr;
};
} // namespace

QString ApplicationTitle() { return QString::fromLatin1(maker::kProductName); }

// Sets the name and the icon used by any window that sets none of its own.
void InitApplication(QApplication& app)
{
    app.setApplicationName(ApplicationTitle());
    app.setApplicationDisplayName(ApplicationTitle());
    app.setWindowIcon(ProgramIcon());
}

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFormMain"));
    setWindowTitle(ApplicationTitle());
    setWindowIcon(ProgramIcon());
    // Fixed single border with the close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    // The addTab order fixes the tab indices 0 to 5 that the menu handlers use. Watermark
    // (TabSheet8) is index 4 and Exclusion (TabSheet7) is index 5, whatever their numbers suggest.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(false);
    TabSheet1 = new ConversionPage(listviewstring2, PageControl1);
    TabSheet2 = new CommonPage(PageControl1);
    TabSheet3 = new LogoPage(PageControl1);
    TabSheet4 = new FontsPage(PageControl1);
    TabSheet8 = new WatermarkPage(PageControl1);
    TabSheet7 = new ExclusionPage(PageControl1);
    PageControl1->addTab(TabSheet1, QStringLiteral("conversion"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Common"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Logo"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Embedded fonts"));
    PageControl1->addTab(TabSheet8, QStringLiteral("Watermark"));
    PageControl1->addTab(TabSheet7, QStringLiteral("Exclusion applications"));
    setCentralWidget(PageControl1);
    buildMenu();

    // The conversion page's Button2 closes the window; every other page button goes to a handler
    // below.
    connect(TabSheet1->Button2, &QPushButton::clicked, this, &TFormMain::close);
    connect(TabSheet2->Button15, &QPushButton::clicked, this, &TFormMain::Button15Click);
    connect(TabSheet2->Button27, &QPushButton::clicked, this, &TFormMain::Button27Click);
    connect(TabSheet3->Button19, &QPushButton::clicked, this, &TFormMain::Button19Click);
    connect(TabSheet3->Button20, &QPushButton::clicked, this, &TFormMain::Button20Click);
    connect(TabSheet8->Button10, &QPushButton::clicked, this, &TFormMain::Button10Click);
    connect(TabSheet8->Button11, &QPushButton::clicked, this, &TFormMain::Button11Click);
    connect(TabSheet7->Button7, &QPushButton::clicked, this, &TFormMain::Button7Click);
    connect(TabSheet7->Button8, &QPushButton::clicked, this, &TFormMain::Button8Click);

    // The client area is fixed; the menu bar sits above it.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    // Centres the window in the primary screen's available area; with no screen it keeps its
    // default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Runs last because it needs every page and the menu to exist.
    FormCreate();
}

TFormMain::~TFormMain() = default;

void TFormMain::buildMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Creates an action with an object name, connects its triggered signal to the given member
    // handler, and returns it for the caller to keep.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (TFormMain::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    File1 = MainMenu1->addMenu(QStringLiteral("File"));
    File1->setObjectName(QStringLiteral("File1"));
    Conversion1 = item(File1, "Conversion1", QStringLiteral("Conversion"), &TFormMain::Conversion1Click);
    General1 = item(File1, "General1", QStringLiteral("Common"), &TFormMain::General1Click);
    Logo1 = item(File1, "Logo1", QStringLiteral("Logo"), &TFormMain::Logo1Click);
    Embeddedfonts1 = item(File1, "Embeddedfonts1", QStringLiteral("Embedded fonts"), &TFormMain::Embeddedfonts1Click);
    Watermark1 = item(File1, "Watermark1", QStringLiteral("Watermark"), &TFormMain::Watermark1Click);
    Exclusionapplications1 = item(File1, "Exclusionapplications1", QStringLiteral("Exclusion applications"),
                                  &TFormMain::Exclusionapplications1Click);
    File1->addSeparator();
    Close1 = item(File1, "Close1", QStringLiteral("Close"), &TFormMain::Close1Click);
    Help1 = MainMenu1->addMenu(QStringLiteral("Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    ZelmoraWebSite1 = item(Help1, "ZelmoraWebSite1", QStringLiteral("Zelmora Website"), &TFormMain::ZelmoraWebSite1Click);
    Emailsupport1 = item(Help1, "Emailsupport1", QStringLiteral("Email support"), &TFormMain::Emailsupport1Click);
    Help1->addSeparator();
    About1 = item(Help1, "About1", QStringLiteral("About"), &TFormMain::About1Click);
}

// Only four page groups have defaults; the conversion and fonts pages keep their initial values.
// Each group is loaded on its own, so an unreadable file reports an error and leaves only that
// page as it was.
void TFormMain::FormCreate()
{
    PageControl1->setCurrentIndex(0);
    listviewstring2.clear();
    userprivatecommpath = DefaultsFolder();
    for (DefaultsPage page : {DefaultsPage::General, DefaultsPage::Logo, DefaultsPage::Watermark, DefaultsPage::ExcludeApp})
        loadDefaults(page);
    refresh();
    // The Convert button is connected only after the defaults are loaded.
    connect(TabSheet1->Button1, &QPushButton::clicked, this, &TFormMain::ConvertBatchClick);
}

// All pages store into the same member, in tab order, and the reference stays valid but is
// overwritten on each call. Any field that no page stores keeps its earlier value.
ConversionSettings& TFormMain::settings()
{
    for (const OptionPage* page : std::initializer_list<const OptionPage*>{TabSheet1, TabSheet2, TabSheet3, TabSheet4,
                                                                           TabSheet8, TabSheet7})
        page->store(m_settings);
    return m_settings;
}

void TFormMain::applySettings(const ConversionSettings& s)
{
    // Loads every page, then applies the visibility rules once at the end.
    for (OptionPage* page :
         std::initializer_list<OptionPage*>{TabSheet1, TabSheet2, TabSheet3, TabSheet4, TabSheet8, TabSheet7})
        page->load(s);
    refresh();
}

// Only these four pages get a visibility pass; the conversion and common pages are not called
// here.
void TFormMain::refresh()
{
    TabSheet3->applyVisibility();
    TabSheet4->applyVisibility();
    TabSheet8->applyVisibility();
    TabSheet7->applyVisibility();
}

// ---- Menu -----------------------------------------------------------------------

void TFormMain::Conversion1Click() { PageControl1->setCurrentIndex(0); }
// Each index matches the addTab order in the constructor.
void TFormMain::General1Click() { PageControl1->setCurrentIndex(1); }
void TFormMain::Logo1Click() { PageControl1->setCurrentIndex(2); }
void TFormMain::Embeddedfonts1Click() { PageControl1->setCurrentIndex(3); }
void TFormMain::Watermark1Click() { PageControl1->setCurrentIndex(4); }
void TFormMain::Exclusionapplications1Click() { PageControl1->setCurrentIndex(5); }
void TFormMain::Close1Click() { close(); }

void TFormMain::ZelmoraWebSite1Click() { dialogs::shellOpen(this, QString::fromLatin1(maker::kWebsite)); }

void TFormMain::Emailsupport1Click()
{
    // Builds a mailto address with a fixed subject and hands it to the shell.
    dialogs::shellOpen(this, QStringLiteral("mailto:") + QString::fromLatin1(maker::kSupportAddress) +
                                 QStringLiteral("?subject=Folioforge Pro"));
}

void TFormMain::About1Click()
{
    // Modal; returns once the box closes.
    TAboutBox box(this);
    box.exec();
}

// ---- Defaults -------------------------------------------------------------------

OptionPage* TFormMain::pageOf(DefaultsPage page) const
{
    // Maps each defaults group to the page it loads into, and returns nullptr for any value
    // outside the four.
    switch (page) {
    case DefaultsPage::General: return TabSheet2;
    case DefaultsPage::Logo: return TabSheet3;
    case DefaultsPage::Watermark: return TabSheet8;
    case DefaultsPage::ExcludeApp: return TabSheet7;
    }
    return nullptr;
}

void TFormMain::saveDefaults(DefaultsPage page)
{
    try {
        // Passes the whole current settings, freshly read from every page, together with the group
        // to save.
        SaveDefaults(userprivatecommpath, page, settings());
    } catch (const IoError& e) {
        dialogs::showError(this, ApplicationTitle(), QString::fromUtf8(e.what()));
    }
}

void TFormMain::loadDefaults(DefaultsPage page)
{
    // LoadDefaults fills s in place, so s starts as the current settings rather than a blank
    // object.
    ConversionSettings s = settings();
    try {
        LoadDefaults(userprivatecommpath, page, s);
    } catch (const IoError& e) {
        // The file exists but cannot be read: say so and keep the page as it is.
        dialogs::showError(this, ApplicationTitle(), QString::fromUtf8(e.what()));
        return;
    }
    // Only the chosen page takes the loaded values; the other pages' controls are left untouched.
    pageOf(page)->load(s);
    refresh();
}

void TFormMain::Button15Click() { saveDefaults(DefaultsPage::General); }
void TFormMain::Button27Click() { loadDefaults(DefaultsPage::General); }
void TFormMain::Button19Click() { saveDefaults(DefaultsPage::Logo); }
void TFormMain::Button20Click() { loadDefaults(DefaultsPage::Logo); }
void TFormMain::Button10Click() { saveDefaults(DefaultsPage::Watermark); }
void TFormMain::Button11Click() { loadDefaults(DefaultsPage::Watermark); }
void TFormMain::Button7Click() { saveDefaults(DefaultsPage::ExcludeApp); }
void TFormMain::Button8Click() { loadDefaults(DefaultsPage::ExcludeApp); }

// ---- Convert --------------------------------------------------------------------

void TFormMain::ConvertBatchClick()
{
    // The host refers to this window and must not outlive the call.
    MainBatchHost host(*this);
    ConvertBatch(host);
}

} // namespace ff::ui
