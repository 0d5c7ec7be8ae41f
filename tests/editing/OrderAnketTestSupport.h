#pragma once

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "directories/items/AnketaForms.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/OrderAnketBaseView.h"

#include "EditingTestSupport.h"

#include <functional>
#include <memory>

// A questionnaire editor of the tests: it is never shown; exec runs the
// test's action on it and answers what the action answers. Its person-code
// edit is bound to the directory's column, as the real editors' is.
class TTestAnketEditor : public TfrmDirectoryItemAnketa
{
public:
    using TAction = std::function<int(TTestAnketEditor&)>;

    // checks: counts the editor's own checks beyond its life.
    explicit TTestAnketEditor(TAction action, int* checks = nullptr) : m_action(std::move(action)), m_checks(checks)
    {
        code = new TkvbDBEdit(this);
        code->setObjectName(QStringLiteral("DBEdit29"));
        code->SetDataSource(nullptr, QStringLiteral("person_code"));
    }

    bool IsResident() override { return true; }
    void SetPersonType(TAnketPersonType role, TAnketType kind) override
    {
        TfrmDirectoryItemAnketa::SetPersonType(role, kind);
        shownRole = role;
        shownKind = kind;
    }
    int exec() override
    {
        const int result = m_action ? m_action(*this) : QDialog::Rejected;
        setResult(result);
        return result;
    }
    bool SyntaxCheck() override
    {
        if (m_checks)
            ++*m_checks;
        OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("Ошибка анкеты"), -1, code);
        return false;
    }

    // The editor's row (the page's questionnaires).
    TDataSet& Row() const { return *DataSource()->DataSet(); }

    TkvbDBEdit* code = nullptr;
    TAnketPersonType shownRole = ptNormal;
    TAnketType shownKind = atJuri;

private:
    TAction m_action;
    int* m_checks = nullptr;
};

// A questionnaire page whose editor is the test's; it remembers the last
// editor's role, kind and how it was used.
class TTestAnketPage : public TfrmOrderAnketBaseView
{
public:
    using TfrmOrderAnketBaseView::PrepareAnketRow;

    // What the next editors do when shown (nothing: Cancel).
    TTestAnketEditor::TAction editorAction;
    TAnketPersonType lastRole = ptNormal;
    TAnketType lastKind = atJuri;
    int lastVersion = 0;
    int editorsShown = 0;
    int editorsChecked = 0;
    QString lastCodeField;

protected:
    TfrmDirectoryItemAnketa* NewAnketEditor(TAnketType, int version) override
    {
        lastVersion = version;
        return new TTestAnketEditor(
            [this](TTestAnketEditor& e) {
                Remember(e);
                return editorAction ? editorAction(e) : int(QDialog::Rejected);
            },
            &editorsChecked);
    }

private:
    void Remember(TTestAnketEditor& e)
    {
        lastRole = e.shownRole;
        lastKind = e.shownKind;
        lastCodeField = e.code->DataField();
        ++editorsShown;
    }
};

// Questionnaire orders on the program's copy of the current database: an
// order with its body row, its questionnaires and the persons' directory.
class AnketPageTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        docId = AddOrder();
    }

    // A new order document with its body row; its id.
    int AddOrder()
    {
        const int id = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                             "keep_status, doc_read, user_created) values (timestamp '2026-12-01 "
                                             "10:00:00', 'ORDER', '1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                           .toInt();
        Exec(QStringLiteral("insert into orders (doc_id) values (%1)").arg(id));
        return id;
    }

    // A stored questionnaire of the order; extra: "column = value" pairs as SQL.
    void AddAnket(int anketId, const QString& personC, const QString& kind, const QString& columns = QString(),
                  const QString& values = QString(), int doc = 0)
    {
        Exec(QStringLiteral("insert into ankets (doc_id, anket_id, person_c, f_or_p%1) values (%2, %3, %4, '%5'%6)")
                 .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns)
                 .arg(doc ? doc : docId)
                 .arg(anketId)
                 .arg(Quoted(personC), kind, values.isEmpty() ? QString() : QStringLiteral(", ") + values));
    }

    // A person of the directory.
    void AddPerson(const QString& code, const QString& kind, const QString& name, const QString& columns = QString(),
                   const QString& values = QString())
    {
        Exec(QStringLiteral("insert into persons (person_code, f_or_p, name%1) values (%2, %3, %4%5)")
                 .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns)
                 .arg(Quoted(code), kind.isEmpty() ? QStringLiteral("null") : Quoted(kind), Quoted(name),
                      values.isEmpty() ? QString() : QStringLiteral(", ") + values));
    }

    static QString Quoted(const QString& text)
    {
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }

    // The order's stored questionnaires as "id:person_c", by id.
    QString StoredAnkets(int doc = 0)
    {
        return Column(QStringLiteral("select anket_id || ':' || coalesce(person_c, '') from ankets where doc_id = %1 "
                                     "order by anket_id")
                          .arg(doc ? doc : docId));
    }

    // The page opened on the order (read-only when asked), to the receiver.
    std::unique_ptr<TTestAnketPage> OpenPage(bool readOnly = false,
                                             const QString& receiver = QStringLiteral("KVB000000000"))
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNS(QStringLiteral("Receiver"), receiver);
        auto page = std::make_unique<TTestAnketPage>();
        page->DocParamStore = &params;
        page->OpenBodyOrder(docId);
        return page;
    }

    QStringList MessageTexts() const
    {
        return messages.Texts();
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};
