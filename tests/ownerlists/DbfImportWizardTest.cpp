// The owner-list import wizard as the user sees it: the depository file's
// button offered only for a list addressed to a registrar, and fields bound
// by dragging them from one list onto the other.
#include "DirectoryExchangeSupport.h"

#include "CheckedMessages.h"
#include "TempDir.h"

#include "core/MsgDialogs.h"
#include "core/dbf/HalcUtil.h"
#include "core/settings/ParamStores.h"
#include "editing/ports/OpenDocParams.h"
#include "ownerlists/dbfimport/O62ImportDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

namespace {

// The document open in the edit window, of the transit type given.
class WizardOpenDocument final : public IOpenDocParams
{
public:
    explicit WizardOpenDocument(const QString& tranzitType)
    {
        m_params.SetPBNS(QStringLiteral("TranzitType"), tranzitType);
        m_previous = SetOpenDocParams(this);
    }
    ~WizardOpenDocument() override { SetOpenDocParams(m_previous); }
    WizardOpenDocument(const WizardOpenDocument&) = delete;
    WizardOpenDocument& operator=(const WizardOpenDocument&) = delete;
    TParamStore* GetOpenDocParamStore() override { return &m_params; }

private:
    TParamStore m_params;
    IOpenDocParams* m_previous = nullptr;
};

QStringList WizardListNames(const QTreeWidget& list)
{
    QStringList names;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        names << list.topLevelItem(i)->text(0);
    return names;
}

QTreeWidgetItem* WizardListItem(const QTreeWidget& list, const QString& name)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->text(0) == name)
            return list.topLevelItem(i);
    return nullptr;
}

class DbfImportWizard : public DirectoryExchangeTest
{
protected:
    void SetUp() override
    {
        DirectoryExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_scoped = std::make_unique<ScopedMessageService>(Messages);
        m_order = std::make_unique<TDBOrder62>(AddOrder62());
    }

    void TearDown() override
    {
        EXPECT_EQ(Messages.PendingAnswers(), 0) << "answers queued that no box took";
        m_order.reset();
        m_scoped.reset();
        DirectoryExchangeTest::TearDown();
    }

    // The wizard on the binding page of a file whose owner code is wider
    // than the list's (20 characters), so that it is left for the user to bind.
    std::unique_ptr<TfrmO62_ImportDialog> WizardOnBindingPage()
    {
        TDbfCreate create;
        create.CreateFields() = {QStringLiteral("OWNERID;C;30;0"), QStringLiteral("NAME;C;60;0")};
        const QString path = m_dir.file(QStringLiteral("owners.dbf"));
        create.CreateTable(path, false, {{QStringLiteral("A1"), QStringLiteral("Иванов")}});
        auto wizard = std::make_unique<TfrmO62_ImportDialog>(nullptr, QString(), bptRuble, m_order.get());
        wizard->show();
        wizard->SetFileName(path);
        wizard->GoNext();
        QApplication::processEvents();
        return wizard;
    }

    // The user drags the field from one list and drops it on an item of
    // another; whether the list under the mouse took the drag at all.
    static bool Drag(QTreeWidget& from, const QString& field, QTreeWidget& onto, const QString& target)
    {
        QTreeWidgetItem* dragged = WizardListItem(from, field);
        QTreeWidgetItem* over = WizardListItem(onto, target);
        EXPECT_TRUE(dragged && over) << field.toStdString() << " onto " << target.toStdString();
        if (!dragged || !over)
            return false;
        from.setCurrentItem(dragged);
        const std::unique_ptr<QMimeData> data(from.model()->mimeData({from.currentIndex()}));
        const QPoint at = onto.visualItemRect(over).center();
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto.viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto.viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto.viewport(), &drop);
        return true;
    }

    CheckedMessages Messages;
    std::unique_ptr<TDBOrder62> m_order;

private:
    TempDir m_dir;
    std::unique_ptr<ScopedMessageService> m_scoped;
};

// The button is on the binding page, so it is looked at there.
TEST_F(DbfImportWizard, TheDepositorysFileButtonIsOfferedOnlyForARegistrarsList)
{
    const struct
    {
        const char* tranzitType;
        bool shown;
    } cases[] = {{"", false}, {"4RESTR62", false}, {"4RESTR08", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tranzitType);
        const WizardOpenDocument document(QString::fromUtf8(c.tranzitType));
        const auto wizard = WizardOnBindingPage();
        ASSERT_EQ(wizard->windowTitle(), QStringLiteral("Импорт информации о Списке владельцев - Отображение полей"));
        EXPECT_EQ(wizard->btnOpenFileKVB->isVisibleTo(wizard.get()), c.shown);
    }
}

TEST_F(DbfImportWizard, AFieldDroppedOnTheOtherListIsBoundAsTheUserAllows)
{
    const struct
    {
        const char* name;
        bool fromSource; // dragged from the source columns onto a list field
        bool warn;
        int answer;
        bool asked;
        bool bound;
    } cases[] = {
        {"the loss allowed", true, true, IDYES, true, true},
        {"the loss refused", true, true, IDNO, true, false},
        {"no warning", true, false, IDNO, false, true},
        {"a list field onto the column", false, true, IDYES, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Messages.Reset();
        const auto wizard = WizardOnBindingPage();
        ASSERT_TRUE(WizardListNames(*wizard->lvLeft).contains(QStringLiteral("OWNERID")));
        wizard->cbWarnOnTypeDowncast->setChecked(c.warn);
        const int before = int(Messages.Texts().size());
        // Only a question takes an answer.
        if (c.asked)
            Messages.Answer(c.answer);
        const bool taken = c.fromSource
                               ? Drag(*wizard->lvLeft, QStringLiteral("OWNERID"), *wizard->lvRight, QStringLiteral("OwnerID"))
                               : Drag(*wizard->lvRight, QStringLiteral("OwnerID"), *wizard->lvLeft, QStringLiteral("OWNERID"));
        EXPECT_TRUE(taken);
        EXPECT_EQ(Messages.Texts().mid(before),
                  c.asked ? QStringList{QStringLiteral("Возможна потеря данных при отображении полей.\r\nПродолжать?")}
                          : QStringList{});
        EXPECT_EQ(WizardListNames(*wizard->lvBottom).contains(QStringLiteral("OWNERID")), c.bound);
        EXPECT_EQ(WizardListNames(*wizard->lvLeft).contains(QStringLiteral("OWNERID")), !c.bound);
        EXPECT_EQ(WizardListNames(*wizard->lvRight).contains(QStringLiteral("OwnerID")), !c.bound);
        EXPECT_EQ(wizard->Binding().SourceOf(QStringLiteral("OwnerID")), c.bound ? QStringLiteral("OWNERID") : QString());
        EXPECT_EQ(Messages.PendingAnswers(), 0);
    }
}

TEST_F(DbfImportWizard, ADragFromAnyOtherPlaceIsRefused)
{
    const auto wizard = WizardOnBindingPage();
    ASSERT_TRUE(WizardListNames(*wizard->lvBottom).contains(QStringLiteral("NAME")));
    // A field dropped on its own list, and a bound pair dragged back up.
    EXPECT_FALSE(Drag(*wizard->lvRight, QStringLiteral("OwnerID"), *wizard->lvRight, QStringLiteral("OwnerID")));
    EXPECT_FALSE(Drag(*wizard->lvBottom, QStringLiteral("NAME"), *wizard->lvRight, QStringLiteral("OwnerID")));
    // Files dragged from the desktop are no fields.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/owners.dbf"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(wizard->lvRight->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(wizard->Binding().SourceOf(QStringLiteral("OwnerID")), QString());
    EXPECT_EQ(Messages.Texts(), QStringList());
}

} // namespace
