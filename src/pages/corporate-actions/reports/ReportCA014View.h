#pragma once

#include "documents/iso/ISONotificationsReports.h"
#include "editing/forms/BaseDialog.h"

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTextBrowser;
class QToolButton;

// A meeting bulletin (report form CA014) with the meeting notification it
// belongs to: the meeting and the issuer, the securities with the
// participant's positions and the questions with their voting requirements
// (both made from the bulletin's XML by the built-in stylesheets), and the
// three deadlines. A missing link, notification, bulletin or archive entry
// leaves its part of the view empty.
class TfrmReportCA014View : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmReportCA014View(int docId, QWidget* parent = nullptr);
    ~TfrmReportCA014View() override;

    // The view of the bulletin document, modal.
    static void OpenReport(int docId);

    // "Просмотр": the bulletin's print form in its preview.
    void Preview();

    QToolButton* btDirectories = nullptr;
    QTabWidget* PageControl = nullptr;
    QLineEdit* IssuerCode = nullptr;
    QLineEdit* IssuerCodeType = nullptr;
    QLineEdit* ActionDate = nullptr;
    QLineEdit* ActionType = nullptr;
    QLineEdit* MeetingIdent = nullptr;
    QTextBrowser* SecuritiesBrowser = nullptr;
    QTextBrowser* QuestionsBrowser = nullptr;
    QLabel* VotingDeadline = nullptr;
    QLabel* ReceiveDeadline = nullptr;
    QLabel* ChangeDeadline = nullptr;
    QAction* PreviewAction = nullptr;

protected:
    void InitializeForm() override;

private:
    void LoadBulletin();
    void ShowBulletinFields();

    int FDocId = 0;
    std::unique_ptr<TISOBulletinDocument> FBulletin;
    std::unique_ptr<TMeetingNotificationReport> FReport;
};
