#pragma once
// The modal preview of a finished report: page thumbnails beside the page
// view, and a toolbar that only prints, exports and zooms. Nothing on the
// pages can be edited, and nothing is written unless the user exports.

#include "platform/Report.h"

#include <QDialog>
#include <functional>

class QAction;
class QListWidget;
class QPrinter;
class QPrintPreviewWidget;
class QToolBar;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(const Report::Document &document, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // What the export button does; without a handler the button is hidden.
    void setExportHandler(std::function<void()> handler);
    void setThumbnailsVisible(bool visible);

    QPrintPreviewWidget *view() const { return m_view; }
    QListWidget *thumbnails() const { return m_thumbnails; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *printAction() const { return m_print; }
    QAction *exportAction() const { return m_export; }

private:
    void paintPages(QPrinter *printer);
    void print();

    const Report::Document &m_document;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view = nullptr;
    QListWidget *m_thumbnails = nullptr;
    QToolBar *m_toolBar = nullptr;
    QAction *m_print = nullptr;
    QAction *m_export = nullptr;
    std::function<void()> m_exportHandler;
};
