/*
 * A dialog that previews a report and lets the user print it. The constructor sets up m_printer
 * for the document's paper size, and the preview widget draws through paintPages, which prints the
 * document onto the printer it is given. Page thumbnails are rendered once, at construction. The
 * list and the view keep the current page in step in both directions. Printing uses a fresh
 * printer with the same page settings. The document is held by reference, so it must outlive the
 * dialog.
 */
#include "platform/ReportPreview.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The resolution passed to renderPage for every thumbnail.
constexpr qreal ThumbnailDpi = 18;

// Full page with zero margins, so page coordinates start at the paper's edge. Preview and print
// both call this, so their pages match.
void preparePrinter(QPrinter &printer, const Report::Document &document) {
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(document.paperSize(), QPageSize::Millimeter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

} // namespace

ReportPreview::ReportPreview(const Report::Document &document, QWidget *parent)
    : QDialog(parent), m_document(document),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setWindowTitle(QStringLiteral("Vorschau"));
    preparePrinter(*m_printer, m_document);

    // The preview draws on m_printer.
    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    // Called whenever the preview needs its pages again, for example after a zoom.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);

    m_thumbnails = new QListWidget(this);
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setSpacing(6);
    m_thumbnails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < m_document.pageCount(); ++i) {
        // Each icon size is replaced by the next page's, so the last page's size stands for all.
        // Item labels count pages from 1.
        const QPixmap bild = QPixmap::fromImage(m_document.renderPage(i, ThumbnailDpi));
        m_thumbnails->setIconSize(bild.size());
        auto *item = new QListWidgetItem(QIcon(bild), QString::number(i + 1), m_thumbnails);
        item->setTextAlignment(Qt::AlignHCenter);
    }
    // The list is as wide as one icon plus 40 pixels; with no pages the list's default icon size
    // is used.
    m_thumbnails->setFixedWidth(m_thumbnails->iconSize().width() + 40);
    // Rows count from 0 and the view's pages from 1; row -1 (no selection) is ignored.
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            m_view->setCurrentPage(row + 1);
    });
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, [this] {
        // Blocking the list's signals keeps setCurrentRow from firing currentRowChanged and
        // sending the page back to the view.
        const QSignalBlocker blocker(m_thumbnails);
        m_thumbnails->setCurrentRow(m_view->currentPage() - 1);
    });

    m_toolBar = new QToolBar(this);
    m_print = m_toolBar->addAction(QIcon::fromTheme(QStringLiteral("document-print")),
                                   QStringLiteral("Drucken"), this, &ReportPreview::print);
    m_export = m_toolBar->addAction(QIcon::fromTheme(QStringLiteral("document-save-as")),
                                    QStringLiteral("Exportieren"), this, [this] {
                                        if (m_exportHandler)
                                            m_exportHandler();
                                    });
    // Stays hidden until setExportHandler gets a non-empty handler.
    m_export->setVisible(false);
    m_toolBar->addSeparator();
    // Through lambdas: bound directly, triggered's "checked" (false) would
    // arrive as the zoom factor 0.
    m_toolBar->addAction(QIcon::fromTheme(QStringLiteral("zoom-in")), QStringLiteral("Vergrößern"),
                         m_view, [this] { m_view->zoomIn(); });
    m_toolBar->addAction(QIcon::fromTheme(QStringLiteral("zoom-out")),
                         QStringLiteral("Verkleinern"), m_view, [this] { m_view->zoomOut(); });
    m_toolBar->addAction(QIcon::fromTheme(QStringLiteral("zoom-fit-best")),
                         QStringLiteral("Ganze Seite"), m_view, &QPrintPreviewWidget::fitInView);
    m_toolBar->addAction(QIcon::fromTheme(QStringLiteral("zoom-fit-width")),
                         QStringLiteral("Seitenbreite"), m_view, &QPrintPreviewWidget::fitToWidth);

    // A maximised state means nothing without a window manager: open at a
    // size in which a page can be read.
    if (const QScreen *bildschirm = screen())
        resize(bildschirm->availableGeometry().size() * 0.9);

    auto *seiten = new QHBoxLayout;
    seiten->addWidget(m_thumbnails);
    // The view takes all spare room, and the thumbnail list keeps its fixed width.
    seiten->addWidget(m_view, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addLayout(seiten, 1);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setExportHandler(std::function<void()> handler) {
    m_exportHandler = std::move(handler);
    // An empty handler hides the button again.
    m_export->setVisible(bool(m_exportHandler));
}

void ReportPreview::setThumbnailsVisible(bool visible) {
    m_thumbnails->setVisible(visible);
}

void ReportPreview::paintPages(QPrinter *printer) {
    m_document.print(*printer);
}

void ReportPreview::print() {
    // A separate printer, so that the choices made in the dialog leave the preview's printer
    // unchanged. Nothing is printed when the dialog is cancelled.
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, m_document);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_document.print(printer);
}
