#pragma once
// The viewer window: tool bar, outline tree beside the page column, status
// bar; set up from the option file of the package.
#include "player/PageRenderer.h"
#include "player/PdfSource.h"
#include "player/PlayerOptions.h"
#include "player/RenderCache.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPainter;
class QSpinBox;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace Poppler {
class Document;
class OutlineItem;
}

namespace ff::player {


class FindBar;
class PageView;
class PrintCountStore;
class TextSelection;
class ThumbnailPanel;

class PlayerWindow : public QMainWindow {
    Q_OBJECT
public:
    // `store` keeps the print count and must outlive the window.
    // The window reads `doc` on its own thread; the page column renders from
    // a document of its own opened from `source`.
    PlayerWindow(const PlayerOptions& options, OpenedDocument doc, const PdfSource& source, PrintCountStore* store,
                 const QString& fallbackTitle, std::unique_ptr<PageRenderer> started = nullptr,
                 QWidget* parent = nullptr);

    // The render key the first page will have in a window of this size, worked
    // out before any widget exists so rendering can start while they are built.
    static RenderKey predictedFirstKey(const PlayerOptions& options, Poppler::Document* doc, QSize windowSize);
    ~PlayerWindow() override;

    // False when the page column could not take the document.
    bool isReady() const { return m_ready; }

    PageView* pageView() const { return m_view; }
    FindBar* findBar() const { return m_findBar; }
    ThumbnailPanel* thumbnailPanel() const { return m_thumbnails; }
    // Null when the output blocks screen copies.
    TextSelection* textSelection() const { return m_selection; }
    bool thumbnailsShown() const;
    void setThumbnailsShown(bool shown);
    QTreeWidget* outlineTree() const { return m_outline; }
    QString statusText() const;
    bool printAvailable() const;
    int pageCount() const;

    // Asks for a printer and prints the chosen pages at its resolution,
    // counting the print. False when nothing was printed.
    bool printDocument();
    // Drawn over every printed page: `page` is the page's place on the paper,
    // in device pixels at `dotsPerInch`.
    using PageDecoration = std::function<void(QPainter& painter, const QRect& page, double dotsPerInch)>;
    void setPageDecoration(PageDecoration decoration) { m_pageDecoration = std::move(decoration); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildActions();
    void buildOutline();
    void addOutlineItems(const QVector<Poppler::OutlineItem>& items, QTreeWidgetItem* parent);
    void onOutlineClicked(QTreeWidgetItem* item);
    void updatePageBox(int page);
    void updateZoomLabel();
    void updatePrintActions();
    void setFullScreen(bool on);
    // Find bar, text selection and copy, thumbnails.
    void buildReaderTools(const PdfSource& source);

    PlayerOptions m_options;
    PageDecoration m_pageDecoration;
    OpenedDocument m_opened;
    Poppler::Document* m_doc = nullptr;
    PrintCountStore* m_store;
    bool m_ready = false;
    bool m_closing = false;

    PageView* m_view = nullptr;
    QTreeWidget* m_outline = nullptr;
    QSplitter* m_splitter = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
    QLabel* m_statusFirst = nullptr;
    QLabel* m_statusPage = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QAction* m_print = nullptr;
    QAction* m_navigate = nullptr;
    QAction* m_fullScreen = nullptr;
    QAction* m_exitFullScreen = nullptr;
    QAction* m_actualSize = nullptr;
    QAction* m_wholePage = nullptr;
    QAction* m_fitWidth = nullptr;
    FindBar* m_findBar = nullptr;
    ThumbnailPanel* m_thumbnails = nullptr;
    TextSelection* m_selection = nullptr;
    QAction* m_thumbnailsAction = nullptr;
};

} // namespace ff::player
