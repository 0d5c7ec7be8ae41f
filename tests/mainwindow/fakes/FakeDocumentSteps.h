/*
 * Plays the document model for command tests: a step is written into calls and then answered from
 * the public fields, with no document behind it. Step formats the line for one id and Steps for a
 * list of ids, and both end in Answer, where raising and the common answer are decided. Make
 * builds on Step for the steps that also switch the current document. Questions about rights are
 * looked up in one list of strings and leave no line.
 */
#pragma once

#include "core/Exceptions.h"
#include "mainwindow/actions/DocumentSteps.h"

#include <QStringList>

// The document model as the commands see it: records each step with its
// documents ("DoneEdit 7", "SigningAll 1,2"), answers what the test sets,
// and raises from a step when told; a step that answers False or raises
// leaves the test's reason as the last error. A document is titled
// "Поручение № <id>".
class FakeDocumentSteps final : public IDocumentSteps
{
public:
    QString LastError() override { return lastError; }
    void ClearLastError() override { lastError.clear(); }
    QString DocumentTitle(int d) override { return QStringLiteral("Поручение № %1").arg(d); }
    int CurrentDocID() override { return currentDoc; }
    void SetCurrentDocID(int docId) override { currentDoc = docId; }
    bool AssignedEditOrder() override { return editWindowOpen; }

    bool DoneEdit(int d) override { return Step(QStringLiteral("DoneEdit"), d); }
    bool DoneChecking(int d) override { return Step(QStringLiteral("DoneChecking"), d); }
    bool Retrieve(int d) override { return Step(QStringLiteral("Retrieve"), d); }
    // The result comes from syntaxOk, not from answer, so a test can fail the check while other
    // steps succeed. Step still runs Answer, so raiseIn works here, and with a view it has to hold
    // the full name "SyntaxCheck+view".
    bool SyntaxCheck(int d, bool view) override
    {
        Step(QStringLiteral("SyntaxCheck") + (view ? QStringLiteral("+view") : QString()), d);
        return syntaxOk;
    }
    // The id 0 stands for "no document", so the line is the bare name without a number.
    bool SaveAndCloseEditForm(bool) override { return Step(QStringLiteral("SaveAndCloseEditForm"), 0); }
    bool ConfirmExecution(int d) override { return Step(QStringLiteral("ConfirmExecution"), d); }
    bool ConfirmNotExecution(int d) override { return Step(QStringLiteral("ConfirmNotExecution"), d); }
    bool ConfirmDelivery(int d) override { return Step(QStringLiteral("ConfirmDelivery"), d); }
    bool ConfirmAccept(int d) override { return Step(QStringLiteral("ConfirmAccept"), d); }
    bool ConfirmNotAccept(int d) override { return Step(QStringLiteral("ConfirmNotAccept"), d); }
    bool AgreeAgrement(int d) override { return Step(QStringLiteral("AgreeAgrement"), d); }
    bool EditAgrement(int d) override { return Step(QStringLiteral("EditAgrement"), d); }
    bool AgreementSettled(int d) override { return Step(QStringLiteral("AgreementSettled"), d); }

    bool SigningAll(const TIntArray& d) override { return Steps(QStringLiteral("SigningAll"), d); }
    bool ProcessingDoneAll(const TIntArray& d) override { return Steps(QStringLiteral("ProcessingDoneAll"), d); }
    bool DeleteDoc(const TIntArray& d) override { return Steps(QStringLiteral("DeleteDoc"), d); }
    bool UnDeleteDoc(const TIntArray& d) override { return Steps(QStringLiteral("UnDeleteDoc"), d); }
    bool ArchiveDoc(const TIntArray& d) override { return Steps(QStringLiteral("ArchiveDoc"), d); }
    bool UnArchiveDoc(const TIntArray& d) override { return Steps(QStringLiteral("UnArchiveDoc"), d); }
    bool MarkReportAsPrinted(const TIntArray& d) override { return Steps(QStringLiteral("MarkReportAsPrinted"), d); }
    bool MarkReportAsNotPrinted(const TIntArray& d) override { return Steps(QStringLiteral("MarkReportAsNotPrinted"), d); }
    bool MarkDocumentRead(const TIntArray& d) override { return Steps(QStringLiteral("MarkDocumentRead"), d); }
    bool MarkDocumentUnRead(const TIntArray& d) override { return Steps(QStringLiteral("MarkDocumentUnRead"), d); }
    bool ArchiveAllProccessedDocs() override { return Step(QStringLiteral("ArchiveAllProccessedDocs"), 0); }
    bool SignAllReadyOrders() override { return Step(QStringLiteral("SignAllReadyOrders"), 0); }
    bool SendDocuments() override { return Step(QStringLiteral("SendDocuments"), 0); }
    bool RepeatedSendingDocuments() override { return Step(QStringLiteral("RepeatedSendingDocuments"), 0); }
    bool CheckInnerSign(int d) override { return Step(QStringLiteral("CheckInnerSign"), d); }
    bool ImportFromRTS(int d) override { return Step(QStringLiteral("ImportFromRTS"), d); }
    bool CheckReportDocumentList(int d, bool manual) override
    {
        // The suffix is part of the name that raiseIn is compared with: a manual check of document
        // 7 gives "CheckReportDocumentList by hand 7".
        return Step(QStringLiteral("CheckReportDocumentList%1").arg(manual ? QStringLiteral(" by hand") : QString()), d);
    }
    bool CreateNewDoc(TDocType kind, TTranzitDocType tranzit, TDocTypeExt ext) override
    {
        // The kind's code and the two enum values become part of the step's name, so raiseIn must
        // hold them too. The values are written as plain integers, which ties expected lines to
        // the numbering of the enums.
        return Step(QStringLiteral("CreateNewDoc %1/%2/%3").arg(DocTypeToCode(kind)).arg(int(tranzit)).arg(int(ext)), 0);
    }
    bool CopyDoc(int d) override { return Step(QStringLiteral("CopyDoc"), d); }
    bool CancelOrder(int d) override { return Step(QStringLiteral("CancelOrder"), d); }
    bool AcceptDepo(int d) override { return Step(QStringLiteral("AcceptDepo"), d); }
    bool CancelDepo(int d) override { return Step(QStringLiteral("CancelDepo"), d); }
    bool CopyTrzt(int d) override { return Step(QStringLiteral("CopyTrzt"), d); }
    bool SendAdviceRegister(int d) override { return Step(QStringLiteral("SendAdviceRegister"), d); }
    bool ProcessPostmanOrderPackage(int d) override { return Step(QStringLiteral("ProcessPostmanOrderPackage"), d); }
    // The answer is dropped as the step is void, but with answer false the reason still lands in
    // lastError.
    void AddND004Attach(int d) override { Step(QStringLiteral("AddND004Attach"), d); }
    void CreateCurrencyControlDoc(int d) override { Make(QStringLiteral("CreateCurrencyControlDoc"), d); }
    void Create5Restr10(int d) override { Make(QStringLiteral("Create5Restr10"), d); }
    // Returns newDoc whatever answer says and leaves currentDoc alone, unlike the steps that go
    // through Make; a caller has to use the returned id.
    int CreateOrder653(int d) override
    {
        Step(QStringLiteral("CreateOrder653"), d);
        return newDoc;
    }
    void OpenDocAfterViewing(int d, bool deleteIfCancelled) override
    {
        // Written straight into calls, past Answer, so neither raiseIn nor answer affects it.
        // Document 7 gives "OpenDocAfterViewing 7", with " delete" added when the flag is set.
        calls << QStringLiteral("OpenDocAfterViewing %1%2").arg(d).arg(deleteIfCancelled ? QStringLiteral(" delete") : QString());
    }
    void CloseToolBarForm(const QString& name) override { calls << QStringLiteral("CloseToolBarForm ") + name; }

    // Permission keys, category codes and dictionary codes share the one rights list, so a string
    // put there for one kind of question also grants the others when the codes are equal.
    bool HasPermission(const QString& key) override { return rights.contains(key); }
    bool HasDocCategoryRight(const QString& code) override { return rights.contains(code); }
    // Held as "<kind>/<order type>".
    bool HasDocTypeCodeRight(const QString& kind, const QString& type) override
    {
        // With kind "ORDER" and type "62" the list must contain "ORDER/62"; holding "ORDER" alone
        // does not grant it.
        return rights.contains(kind + QLatin1Char('/') + type);
    }
    bool HasDictionaryRight(const QString& code) override { return rights.contains(code); }
    // Gives the whole rights list back, entries meant for other questions included.
    QStringList GetAllowedDictionaries() override { return rights; }

    QStringList calls;
    QString lastError;
    // What a failing step leaves as the last error.
    QString reason;
    int currentDoc = 7;
    // The document a creating step makes (it becomes the current one).
    int newDoc = 50;
    bool editWindowOpen = false;
    // Read by SyntaxCheck alone; the other steps go by answer.
    bool syntaxOk = true;
    bool answer = true;
    // A step of this name raises.
    QString raiseIn;
    QStringList rights;

private:
    bool Step(const QString& name, int doc)
    {
        // The line is written before the answer is worked out, so a step that raises is still
        // found in calls.
        calls << (doc ? QStringLiteral("%1 %2").arg(name).arg(doc) : name);
        return Answer(name);
    }
    // Joins the ids in the order given: documents 1 and 2 give "DeleteDoc 1,2". An empty list
    // leaves the name with a trailing space, which an expected line has to include.
    bool Steps(const QString& name, const TIntArray& docs)
    {
        QStringList ids;
        for (int d : docs)
            ids << QString::number(d);
        calls << name + QLatin1Char(' ') + ids.join(QLatin1Char(','));
        return Answer(name);
    }
    void Make(const QString& name, int doc)
    {
        // If Step raises, the next line is not reached and the current document stays. A false
        // answer is not looked at, so the switch to newDoc happens then as well.
        Step(name, doc);
        currentDoc = newDoc;
    }
    bool Answer(const QString& name)
    {
        // Raising comes before answer is considered, so a step named in raiseIn throws even with
        // answer true. The name compared is the one without document ids.
        if (name == raiseIn) {
            lastError = reason;
            throw Exception(QStringLiteral("сбой шага"));
        }
        // Success leaves lastError untouched: an error from an earlier step stays there until
        // ClearLastError or a later failure replaces it.
        if (!answer)
            lastError = reason;
        return answer;
    }
};
