/*
 * The viewer's main window: an outline tree and a PageView side by side in a splitter, a tool bar
 * with page, zoom, print, full-screen and website actions, and a status bar. It owns the opened
 * document and hands it to PageView. The outline and the actions read the page count from the
 * view, so the view gets the document before they are built. Printing renders each page in bands
 * at printer resolution and counts the print in the shared store. predictedFirstKey estimates the
 * first render's scale before the window exists.
 */
#include "player/PlayerWindow.h"

#include "platform/Dialogs.h"
#include "player/PageRenderer.h"
#include "player/PageView.h"
#include "player/PrintCountStore.h"
#include "player/ToolIcons.h"
#include "player/WebAddress.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QApplication>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>

namespace ff::player {

namespace {
// Item data roles holding an outline entry's target page (0-based, -1 for none) and its top (-1
// for none).
constexpr int kPageRole = Qt::UserRole;
constexpr int kTopRole = Qt::UserRole + 1;
// Bands keep memory bounded: a 842-point page at 1200 dpi is about 14033 rows, which prints as 28
// bands instead of one image.
constexpr int kBandRows = 512; // rows rendered at once when printing
// Also used by predictedFirstKey, so both places assume the same starting outline width.
constexpr int kOutlineWidth = 240;
} // namespace

// Returns a default key when there is no document or no screen.
RenderKey PlayerWindow::predictedFirstKey(const PlayerOptions& options, Poppler::Document* doc, QSize windowSize)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!doc || !screen)
        return {};
    QVector<QSizeF> sizes;
    // Every page's size goes into the layout; a page that cannot be loaded contributes an empty
    // size.
    for (int i = 0, n = doc->numPages(); i < n; ++i) {
        std::unique_ptr<Poppler::Page> p = doc->page(i);
        sizes.append(p ? p->pageSizeF() : QSizeF());
    }
    PageLayout layout;
    layout.setPageSizes(sizes);
    // The page column gets the window less the outline, the tool bar and the
    // status bar; the bars are one line of text plus their padding (the tool
    // bar's is that of the page box). Only the whole-page view needs the
    // height, and only it pays for fonts here. A wrong guess costs one
    // wasted render, nothing more.
    QStyle* style = QApplication::style();
    QSize vp = windowSize;
    if (options.initialView == ZoomMode::WholePage) {
        const int line = QFontMetrics(QApplication::font()).height();
        // With a 17-pixel line this removes (17 + 17) + (17 + 8) = 59 pixels from the height.
        vp.rheight() -= (line + 17) + (line + 8);
    }
    if (!doc->outline().isEmpty())
        vp.rwidth() -= kOutlineWidth + style->pixelMetric(QStyle::PM_SplitterWidth);
    // Fit to width always keeps room for the vertical bar; a whole page needs
    // it as soon as there is a second page to scroll to.
    if (options.initialView == ZoomMode::FitWidth || (options.initialView == ZoomMode::WholePage && sizes.size() > 1))
        vp.rwidth() -= style->pixelMetric(QStyle::PM_ScrollBarExtent);
    const double scale = PageView::scaleFor(options.initialView, vp, layout, qRound(screen->logicalDotsPerInchY()));
    // The device pixel ratio turns the logical scale into device pixels: a scale of 1.5 on a 2x
    // screen gives the key for 3.0. Page 0 is the first page rendered.
    return {0, ScaleKey(scale * screen->devicePixelRatio())};
}

PlayerWindow::PlayerWindow(const PlayerOptions& options, OpenedDocument doc, const PdfSource& source,
                           PrintCountStore* store, const QString& fallbackTitle, std::unique_ptr<PageRenderer> started,
                           QWidget* parent)
    : QMainWindow(parent), m_options(options), m_opened(std::move(doc)), m_doc(m_opened.doc.get()), m_store(store)
{
    setObjectName(QStringLiteral("playerWindow"));
    setWindowTitle(options.title.trimmed().isEmpty() ? fallbackTitle : options.title);

    m_view = new PageView;
    m_outline = new QTreeWidget;
    m_outline->setObjectName(QStringLiteral("outlineTree"));
    m_outline->setHeaderHidden(true);
    m_outline->setUniformRowHeights(true);
    m_outline->header()->setStretchLastSection(true);
    QFont f = m_outline->font();
    f.setPointSize(options.outlineFontSize);
    m_outline->setFont(f);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(m_outline);
    m_splitter->addWidget(m_view);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kOutlineWidth, 800});
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);

    m_statusFirst = new QLabel(options.statusText);
    m_statusFirst->setObjectName(QStringLiteral("statusFirst"));
    m_statusPage = new QLabel;
    m_statusPage->setObjectName(QStringLiteral("statusPage"));
    statusBar()->addWidget(m_statusFirst, 1);
    statusBar()->addPermanentWidget(m_statusPage);

    // When the document is not usable, setDocument is never called because of the short-circuit,
    // and m_ready stays false. The view must hold the document before buildOutline and
    // buildActions, which read its page count.
    m_ready = m_opened.usable() && m_view->setDocument(m_doc, source, std::move(started));
    buildOutline();
    buildActions();

    connect(m_view, &PageView::currentPageChanged, this, &PlayerWindow::updatePageBox);
    connect(m_view, &PageView::zoomChanged, this, &PlayerWindow::updateZoomLabel);
    // Called after the connections, so the zoomChanged it emits updates the label and the checked
    // buttons.
    m_view->setZoomMode(options.initialView);
    updatePageBox(0);
    updatePrintActions();
    m_view->setFocus();
}

// Member destructors, including m_opened's, run after this body, while the QWidget base would
// delete its children only after them. Deleting the splitter here removes the view while the
// document still exists.
PlayerWindow::~PlayerWindow()
{
    // The page column reads the document until it goes.
    delete m_splitter;
}

void PlayerWindow::buildActions()
{
    QToolBar* bar = addToolBar(tr("Tools"));
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));

    // Buttons with an icon and text, or (withText false) the icon alone.
    auto add = [&](const QString& name, const QString& text, const QString& tip, const char* icon, bool withText,
                   auto slot) {
        auto* a = new QAction(ToolIcon(QLatin1String(icon)), text, this);
        a->setObjectName(name);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        bar->addAction(a);
        // Only this action's button loses its text; the bar's style stays text beside icon.
        if (!withText)
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return a;
    };

    m_print = add(QStringLiteral("actionPrint"), tr("Print"), tr("Print the document"), "print", true, [this] { printDocument(); });
    m_print->setShortcut(QKeySequence::Print);
    bar->addSeparator();

    add(QStringLiteral("actionPreviousPage"), tr("Previous page"), tr("Previous page"), "previous", false,
        [this] { m_view->goToPage(std::max(0, m_view->currentPage() - 1)); });
    m_pageBox = new QSpinBox;
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The range is at least 1 so the box stays valid for a document with no pages.
    m_pageBox->setRange(1, std::max(1, m_view->pageCount()));
    // With keyboard tracking off, typing emits valueChanged only on Enter or focus loss, not for
    // each digit.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setAlignment(Qt::AlignRight);
    m_pageBox->setMinimumWidth(m_pageBox->fontMetrics().horizontalAdvance(QString::number(m_view->pageCount())) + 24);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        // Skips the jump when the box was only updated to match the view.
        if (v - 1 != m_view->currentPage())
            m_view->goToPage(v - 1);
    });
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(tr(" of %1 ").arg(m_view->pageCount()));
    m_pageCount->setObjectName(QStringLiteral("pageCountLabel"));
    bar->addWidget(m_pageCount);
    add(QStringLiteral("actionNextPage"), tr("Next page"), tr("Next page"), "next", false,
        [this] { m_view->goToPage(std::min(m_view->pageCount() - 1, m_view->currentPage() + 1)); });
    bar->addSeparator();

    QAction* out = add(QStringLiteral("actionZoomOut"), tr("Zoom out"), tr("Zoom out (Ctrl+\u2212)"), "zoom-out", false,
                       [this] { m_view->zoomOut(); });
    out->setShortcuts(QKeySequence::ZoomOut);
    m_zoomLabel = new QLabel;
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    m_zoomLabel->setMinimumWidth(m_zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("8888 %")));
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_zoomLabel);
    QAction* in = add(QStringLiteral("actionZoomIn"), tr("Zoom in"), tr("Zoom in (Ctrl++)"), "zoom-in", false,
                      [this] { m_view->zoomIn(); });
    // Ctrl+= is added so the key without Shift also zooms in.
    in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});

    m_actualSize = add(QStringLiteral("actionActualSize"), tr("Actual size"), tr("Show the pages at their real size"), "actual-size", true,
                       [this] { m_view->setZoomMode(ZoomMode::ActualSize); });
    m_actualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    m_wholePage = add(QStringLiteral("actionWholePage"), tr("Whole page"), tr("Show one whole page"), "whole-page", true,
                      [this] { m_view->setZoomMode(ZoomMode::WholePage); });
    m_fitWidth = add(QStringLiteral("actionFitWidth"), tr("Fit width"), tr("Fit the pages to the window's width"), "fit-width", true,
                     [this] { m_view->setZoomMode(ZoomMode::FitWidth); });
    for (QAction* a : {m_actualSize, m_wholePage, m_fitWidth})
        a->setCheckable(true);

    // Start image, watermark and additional-file actions join the bar here.
    bar->addSeparator();
    m_fullScreen = add(QStringLiteral("actionFullScreen"), tr("Full screen"), tr("Full screen (F11)"), "full-screen", true,
                       [this] { setFullScreen(true); });
    m_exitFullScreen = add(QStringLiteral("actionExitFullScreen"), tr("Exit full screen"), tr("Leave full screen (Esc)"), "exit-full-screen", true,
                           [this] { setFullScreen(false); });
    m_fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    m_fullScreen->setVisible(m_options.fullScreenButtons);
    m_exitFullScreen->setVisible(false);

    m_navigate = add(QStringLiteral("actionNavigate"), tr("Website"), m_options.navigateAddress, "website", true,
                     [this] { OpenWebAddress(m_options.navigateAddress); });
    // Shown only when enabled and when SafeWebAddress accepts the address.
    m_navigate->setVisible(m_options.navigateButton && SafeWebAddress(m_options.navigateAddress).has_value());
    updateZoomLabel();
}

void PlayerWindow::buildOutline()
{
    addOutlineItems(m_doc ? m_doc->outline() : QVector<Poppler::OutlineItem>{}, nullptr);
    m_outline->setVisible(m_outline->topLevelItemCount() > 0);
    connect(m_outline, &QTreeWidget::itemClicked, this, &PlayerWindow::onOutlineClicked);
    connect(m_outline, &QTreeWidget::itemActivated, this, &PlayerWindow::onOutlineClicked);
}

void PlayerWindow::addOutlineItems(const QVector<Poppler::OutlineItem>& items, QTreeWidgetItem* parent)
{
    for (const Poppler::OutlineItem& o : items) {
        if (o.isNull())
            continue;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_outline);
        item->setText(0, o.name());
        item->setToolTip(0, o.name());
        int page = -1;
        double top = -1.0;
        // Only destinations inside this file are followed; a link to another file leaves page at
        // -1.
        if (const auto dest = o.destination(); dest && o.externalFileName().isEmpty()) {
            page = dest->pageNumber() - 1;
            // A destination with no page number but with a name is looked up among the document's
            // named destinations. Its top is used if it changes the top.
            if (page < 0 && !dest->destinationName().isEmpty())
                if (auto named = m_doc->linkDestination(dest->destinationName())) {
                    page = named->pageNumber() - 1;
                    if (named->isChangeTop())
                        top = named->top();
                }
            // A top given by the destination itself replaces one taken from a named destination.
            if (page >= 0 && dest->isChangeTop())
                top = dest->top();
        }
        item->setData(0, kPageRole, page);
        item->setData(0, kTopRole, top);
        if (!o.uri().isEmpty())
            item->setData(0, Qt::StatusTipRole, o.uri());
        if (o.hasChildren())
            addOutlineItems(o.children(), item);
        item->setExpanded(o.isOpen());
    }
}

void PlayerWindow::onOutlineClicked(QTreeWidgetItem* item)
{
    const int page = item->data(0, kPageRole).toInt();
    // An item without a page in range falls back to its URI; an item with neither does nothing.
    if (page >= 0 && page < m_view->pageCount())
        m_view->goToPage(page, item->data(0, kTopRole).toDouble());
    else if (const QString uri = item->data(0, Qt::StatusTipRole).toString(); !uri.isEmpty())
        OpenWebAddress(uri);
}

void PlayerWindow::updatePageBox(int page)
{
    // Blocks valueChanged, so setting the box here does not call goToPage back.
    const QSignalBlocker block(m_pageBox);
    if (m_pageBox)
        m_pageBox->setValue(page + 1);
    m_statusPage->setText(tr("Page %1 of %2").arg(page + 1).arg(m_view->pageCount()));
}

void PlayerWindow::updateZoomLabel()
{
    if (m_zoomLabel)
        m_zoomLabel->setText(QStringLiteral("%1 %").arg(std::lround(m_view->zoom() * 100)));
    if (m_actualSize) {
        m_actualSize->setChecked(m_view->zoomMode() == ZoomMode::ActualSize);
        m_wholePage->setChecked(m_view->zoomMode() == ZoomMode::WholePage);
        m_fitWidth->setChecked(m_view->zoomMode() == ZoomMode::FitWidth);
    }
}

QString PlayerWindow::statusText() const { return m_statusFirst->text(); }

int PlayerWindow::pageCount() const { return m_view->pageCount(); }

bool PlayerWindow::printAvailable() const
{
    // Without a store, the count is taken as 0.
    return m_options.printAvailable(m_store ? m_store->count(m_options.printCountKey) : 0);
}

void PlayerWindow::updatePrintActions()
{
    // Withdrawn once the allowed number of prints is used up.
    m_print->setVisible(m_options.allowPrint);
    // Visibility follows the permission and the enabled state follows the count, so a used-up
    // limit shows a disabled button.
    m_print->setEnabled(printAvailable());
}

bool PlayerWindow::printDocument()
{
    if (!printAvailable() || !m_doc)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    printer.setFullPage(false);
    if (!dialogs::askPrint(this, printer, pageCount()))
        return false;
    if (!printAvailable()) // another run of this output may have printed meanwhile
        return false;

    int first = 0, last = pageCount() - 1;
    // fromPage 0 means no range was entered, so every page prints. In a 10-page document, a range
    // of 8 to 15 is clamped to indexes 7 to 9.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage() - 1, 0, last);
        last = std::clamp(printer.toPage() - 1, first, last);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = m_view->currentPage();
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        dialogs::showError(this, windowTitle(), tr("The printer could not be started."));
        return false;
    }
    // The print is counted as soon as the printer starts, before any page is drawn.
    if (m_store)
        m_store->add(m_options.printCountKey);
    const double dpi = printer.resolution();
    // The printable area in device pixels at the printer's resolution; drawing starts at its top
    // left.
    const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, paper.width(), paper.height());
    for (int p = first; p <= last; ++p) {
        std::unique_ptr<Poppler::Page> page = m_doc->page(p);
        if (!page)
            continue;
        const QSizeF pts = page->pageSizeF();
        // At printer resolution, shrunk only when the page is larger than the paper.
        double res = dpi;
        if (pts.width() > 0 && pts.height() > 0)
            res = dpi * std::min({1.0, area.width() / (pts.width() * dpi / 72.0), area.height() / (pts.height() * dpi / 72.0)});
        const int w = int(std::lround(pts.width() * res / 72.0)), h = int(std::lround(pts.height() * res / 72.0));
        // Centres the page on the printable area.
        const QPoint origin((area.width() - w) / 2, (area.height() - h) / 2);
        for (int y = 0; y < h; y += kBandRows) {
            const int rows = std::min(kBandRows, h - y);
            // Renders only the band's rows, at y, of the page image at resolution res.
            const QImage band = page->renderToImage(res, res, 0, y, w, rows);
            if (!band.isNull())
                painter.drawImage(origin + QPoint(0, y), band);
        }
        // A new sheet is started only between pages, so no blank sheet follows the last one.
        if (p < last)
            printer.newPage();
    }
    painter.end();
    // The count has grown, so printing may now be disabled.
    updatePrintActions();
    return true;
}

void PlayerWindow::setFullScreen(bool on)
{
    // Nothing happens when the window is already in the requested state.
    if (on == isFullScreen())
        return;
    if (on)
        showFullScreen();
    else
        showNormal();
    // Both buttons stay hidden when fullScreenButtons is off; Esc still leaves full screen through
    // keyPressEvent.
    m_fullScreen->setVisible(m_options.fullScreenButtons && !on);
    m_exitFullScreen->setVisible(m_options.fullScreenButtons && on);
}

void PlayerWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc is taken only in full screen; otherwise it goes on to the base class.
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        setFullScreen(false);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void PlayerWindow::closeEvent(QCloseEvent* event)
{
    // m_closing opens the close address only once, even if the window gets several close events;
    // the event is always accepted.
    if (!m_closing) {
        m_closing = true;
        // The end image and the release of carried fonts belong here too.
        if (m_options.openAddressOnClose)
            OpenWebAddress(m_options.closeAddress);
    }
    event->accept();
}

} // namespace ff::player
