/*
 * Carries each call on the report port to the view or free function that does the work. Print
 * forms take one of three routes, chosen by the preview flag and the host: printed, docked in the
 * host widget, or shown modally. The other calls pass their arguments straight on, except that a
 * trade session's mode is range-checked first. InstallReportViewsPort hands the single port object
 * to SetReportViews.
 */
#include "pages/corporate-actions/reports/ReportViewsPort.h"

#include "core/Exceptions.h"
#include "pages/corporate-actions/reports/PictureView.h"
#include "pages/corporate-actions/reports/ReestrReportForm.h"
#include "pages/corporate-actions/reports/ReportCA014View.h"
#include "pages/corporate-actions/reports/ReportDispatch.h"
#include "pages/corporate-actions/reports/ReportGS642View.h"
#include "pages/corporate-actions/reports/ReportView.h"
#include "pages/corporate-actions/reports/ReportViewIS4A1.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Puts the prepared preview into the host control, filling it.
void Dock(QWidget* preview, QObject* host)
{
    // A host that is not a widget cannot take the preview, which has no other owner at this point,
    // so it is deleted rather than leaked.
    auto* parent = qobject_cast<QWidget*>(host);
    if (!parent) {
        delete preview;
        return;
    }
    QLayout* layout = parent->layout();
    if (!layout)
        layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    preview->setParent(parent);
    layout->addWidget(preview);
    preview->show();
}

} // namespace

void TReportViewsPort::ShowReportFile(const QString& reportFile, const QString& title, const QString& exportWarning,
                                      bool preview, QObject* host, bool cr11, bool layout2006)
{
    if (!preview) {
        PrintReportFile(reportFile, title, exportWarning, cr11, layout2006);
        return;
    }
    // Once a host is given, a null preview shows nothing; there is no fall back to the modal
    // window.
    if (host) {
        if (QWidget* prepared = OpenReportPreview(reportFile, title, cr11, true, layout2006, exportWarning))
            Dock(prepared, host);
        return;
    }
    OpenReportPreviewModal(reportFile, title, exportWarning, cr11, true, layout2006);
}

void TReportViewsPort::ExportReportFile(const QString& reportFile, const QString& outputFile, const QString& title,
                                        bool cr11, bool layout2006)
{
    ::ExportReportFile(reportFile, outputFile, title, cr11, layout2006, QString());
}

void TReportViewsPort::OpenCA014Report(int docId)
{
    TfrmReportCA014View::OpenReport(docId);
}

void TReportViewsPort::OpenGS642Report(int docId)
{
    TfrmReportGS642View::OpenReport(docId);
}

void TReportViewsPort::OpenIS4A1Report(int docId, const QString& folder)
{
    TfrmReportViewIS4A1::OpenReport(docId, folder);
}

void TReportViewsPort::ShowTradeSessionReport(int docId, const QString& folder, int mode)
{
    // Both bounds are inclusive, and the test comes before the cast, so a number outside them
    // throws instead of becoming a TReportType.
    if (mode < int(rtIS401) || mode > int(rtNetto))
        throw Exception(QStringLiteral("Неизвестный вид просмотра отчета: %1").arg(mode));
    TfrmReportView::ShowTradeSessionReport(docId, folder, TReportType(mode));
}

void TReportViewsPort::ShowGraphicDoc(const QString& fileName)
{
    TShowGraphicDocForm::ShowGraphicDoc(fileName);
}

void TReportViewsPort::ShowReestrReport(int docId)
{
    TReestrReportForm::ShowReestrReport(docId);
}

void InstallReportViewsPort()
{
    // The port is handed over by address, so it needs static lifetime; repeated calls pass the
    // same object.
    static TReportViewsPort port;
    SetReportViews(&port);
}
