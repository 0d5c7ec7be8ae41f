// The registered person block of a registrar's transit document.
#include "editing/frames/PgAuthorizationDocRCI.h"

#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "core/data/DataSetModel.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/PersonRegDocsRCI.h"
#include "editing/ports/OpenDocParam.h"

#include "RegistrarTransitSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Fixture with a transit document that has no person row yet and two counterparties: O'B, a legal
// entity with an address and one document, and P2, a natural person with neither. The tests open
// the block on that document through Open and compare the frame's queries with what UpdateEdit
// leaves in the database.
class PgAuthorizationDocRCITest : public TransitDocumentTest
{
protected:
    void SetUp() override
    {
        TransitDocumentTest::SetUp();
        // GoogleTest returns here even when the base SetUp skipped or failed, so the derived one
        // has to stop by itself before it touches the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_tranzitId = InsertTransitDoc().tranzitId;
        // The kind is stored in lower case on purpose of the data set: 'legl' must still leave the
        // block a legal entity's, code IDJL1, after the takeover.
        Exec(QStringLiteral("insert into contragents (person_code, short_name, name, contragent_id, f_or_p, inn, "
                            "country_code, postal_index, postal_address) values ('O''B', 'ОБ', 'Общество', 990001, "
                            "'legl', '7701', 'RU', '101000', 'Москва')"));
        // An own document of the counterparty, type 'DR'. Its copy in the block gets type 'RCI'
        // and the block's person as owner.
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_num) "
                            "values (990001, 990001, 'DR', 'OGRN', '102')"));
        Exec(QStringLiteral("insert into contragents (person_code, short_name, name, contragent_id, f_or_p) values "
                            "('P2', 'П2', 'Лицо 2', 990002, 'INDV')"));
    }

    void TearDown() override
    {
        TransitDocumentTest::TearDown();
    }

    // IDJL1 and IDIL1 are the block codes of a legal entity and of a natural person, and IDAS1
    // marks the address row of the block as opened. An empty account code opens the block without
    // its account panel.
    void Open(TfrmPgAuthorizationDocRCI& frame, bool readOnly, const QString& account = QStringLiteral("IDPA1"))
    {
        frame.OpenBodyOrder(m_tranzitId, readOnly, QStringLiteral("IDJL1"), QStringLiteral("IDAS1"),
                            QStringLiteral("IDIL1"), QStringLiteral("IDAS3"), account);
    }

    int m_tranzitId = 0;
};

TEST_F(PgAuthorizationDocRCITest, AnEditableBlockGetsPersonAddressAndAccountRowsAReadOnlyOneNoAccount)
{
    {
        // The read-only frame lives in a scope of its own and comes first, so the count of zero is
        // taken before the editable frame writes its rows.
        TfrmPgAuthorizationDocRCI frame;
        Open(frame, true);
        // The person and the address have a row to show even though the database has none; only
        // the account stays without one. These rows exist in the frame alone, which the count
        // after UpdateEdit confirms.
        EXPECT_EQ(frame.qPersonDtl().RecordCount(), 1);
        EXPECT_EQ(frame.qLegalAddress().RecordCount(), 1);
        EXPECT_EQ(frame.qAccount().RecordCount(), 0);
        EXPECT_FALSE(frame.IsModified()) << "a read-only block saves nothing";
        frame.UpdateEdit();
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_person_dtl_info where tranzit_doc_id = %1")
                             .arg(m_tranzitId))
                      .toInt(),
                  0);
    }
    TfrmPgAuthorizationDocRCI frame;
    Open(frame, false);
    // Nobody sets the title here: it follows from the pair IDJL1 and IDIL1 passed on opening.
    EXPECT_EQ(frame.rgbType->title(), QStringLiteral(" Зарегистрированное лицо, передающее ценные бумаги "));
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("block_type_code")).AsString(), QStringLiteral("IDJL1"));
    EXPECT_EQ(frame.qLegalAddress().FieldByName(QStringLiteral("block_type_code")).AsString(), QStringLiteral("IDAS1"));
    EXPECT_EQ(frame.qAccount().FieldByName(QStringLiteral("block_type_code")).AsString(), QStringLiteral("IDPA1"));
    EXPECT_TRUE(frame.IsModified());
    frame.UpdateEdit();
    // The join gives 1 only if there is exactly one row of each kind and the address refers to the
    // saved person. A missing row would give 0, a doubled address 2.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_person_dtl_info p join pg_address a on a.person_dtl_id = "
                                    "p.person_dtl_id join pg_account c on c.tranzit_doc_id = p.tranzit_doc_id where "
                                    "p.tranzit_doc_id = %1")
                         .arg(m_tranzitId))
                  .toInt(),
              1);
    // The appended person carries the registered person's role: the column takes no blank.
    EXPECT_EQ(Scalar(QStringLiteral("select person_type from pg_person_dtl_info where tranzit_doc_id = %1")
                         .arg(m_tranzitId))
                  .toString(),
              QStringLiteral("D"));
}

TEST_F(PgAuthorizationDocRCITest, TakingACounterpartyOverAsksOnlyForAFilledBlock)
{
    RecordingMessageService messages;
    ScopedMessageService installed{messages};
    TfrmPgAuthorizationDocRCI frame;
    frame.show();
    Open(frame, false);
    // Typing looks the code up, which takes the counterparty over.
    frame.edPersonCode->SetText(QStringLiteral("O'B"));
    // The checks below read values that only a successful lookup brings, so the test stops here if
    // the code wasn't found.
    ASSERT_TRUE(frame.edPersonCode->Found());
    EXPECT_TRUE(messages.Texts().isEmpty()) << "an empty block asks nothing";
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).AsString(), QStringLiteral("Общество"));
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("block_type_code")).AsString(), QStringLiteral("IDJL1"));
    EXPECT_EQ(frame.qLegalAddress().FieldByName(QStringLiteral("partad_address")).AsString(), QStringLiteral("Москва"));
    ASSERT_EQ(frame.qPersonRegDocs().RecordCount(), 1);
    // The copy is rewritten from 'DR' to 'RCI' and from person 990001 to the block's own
    // person_dtl_id; with the old values it would still count as the counterparty's document.
    EXPECT_EQ(frame.qPersonRegDocs().FieldByName(QStringLiteral("person_type")).AsString(), QStringLiteral("RCI"));
    EXPECT_EQ(frame.qPersonRegDocs().FieldByName(QStringLiteral("person_id")).AsInteger(),
              frame.qPersonDtl().FieldByName(QStringLiteral("person_dtl_id")).AsInteger());

    // Now filled: the question comes, and No restores the code.
    messages.Answer(IDNO);
    // The question is raised and answered within this call, so the answer has to be set before it.
    frame.edPersonCode->SetText(QStringLiteral("P2"));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Извлечь данные из справочника?")});
    // A refusal undoes the typed code and leaves the particulars alone, so code and name still
    // belong to the same counterparty.
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_code")).AsString(), QStringLiteral("O'B"));
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).AsString(), QStringLiteral("Общество"));
}

TEST_F(PgAuthorizationDocRCITest, ThePersonKindDisablesTheOtherKindsParticulars)
{
    TfrmPgAuthorizationDocRCI frame;
    frame.show();
    frame.FullExpand();
    Open(frame, false, QString());
    // isVisibleTo asks whether the panel would show if the frame did, so the answer doesn't depend
    // on the window being on screen.
    EXPECT_FALSE(frame.pnlAccount->isVisibleTo(&frame));
    EXPECT_GT(frame.FrameHeight(), frame.minimumHeight()) << "opened collapsed, it knows its expanded height";
    // The checks are read anew at each call, so the same lambda serves before and after the kind
    // is switched.
    const auto disabled = [&](const char* field) {
        return frame.Checks().CheckIsDefine(QString::fromLatin1(field), ctDisabled);
    };
    EXPECT_TRUE(disabled("gender"));
    EXPECT_FALSE(disabled("okpo"));
    EXPECT_EQ(frame.frmPersonRegDocsRCI->RegDocType(), QStringLiteral("LEGL"));

    frame.qPersonDtl().FieldByName(QStringLiteral("block_type_code")).SetAsString(QStringLiteral("IDIL1"));
    // Setting the field in code is no click on the radio group, so the handler is called by hand
    // to apply the new kind.
    frame.rgPersonTypeChange();
    // The field iin is ruled by the kind, while inn, checked below, is open to both kinds. They
    // are two different fields.
    for (const char* field : {"iin", "okpo", "kpp", "okved"})
        EXPECT_TRUE(disabled(field)) << field;
    EXPECT_FALSE(disabled("gender"));
    EXPECT_FALSE(disabled("inn"));
    EXPECT_EQ(frame.frmPersonRegDocsRCI->RegDocType(), QStringLiteral("INDV"));

    // Laid out again, a natural person's list keeps the OGRN column away and a legal entity's shows it.
    const auto ogrnHidden = [&] {
        // The pending layout has to run before the column is looked at. The column is found by its
        // field name, so its position in the grid doesn't matter.
        QApplication::processEvents();
        const TFiltereddxDBGrid& grid = *frame.frmPersonRegDocsRCI->grid;
        return grid.isColumnHidden(grid.DataSetModel()->ColumnOfField(QStringLiteral("ogrn")));
    };
    frame.resize(800, 900);
    EXPECT_TRUE(ogrnHidden());
    frame.qPersonDtl().FieldByName(QStringLiteral("block_type_code")).SetAsString(QStringLiteral("IDJL1"));
    frame.rgPersonTypeChange();
    // The width differs from the 800 used before, since a resize to the same size would bring no
    // new layout.
    frame.resize(820, 900);
    EXPECT_FALSE(ogrnHidden());
    frame.qPersonDtl().FieldByName(QStringLiteral("block_type_code")).SetAsString(QStringLiteral("IDIL1"));
    frame.rgPersonTypeChange();

    // The name: required while the page requires the block, free for an empty one.
    EXPECT_TRUE(frame.Checks().CheckIsDefine(QStringLiteral("person_name"), ctRequired));
    // The block code is set, yet the block still counts as empty: a kind alone doesn't make the
    // name required.
    frame.SetPersonBlockIsRequired(false);
    EXPECT_FALSE(frame.Checks().CheckIsDefine(QStringLiteral("person_name"), ctRequired));
}

TEST_F(PgAuthorizationDocRCITest, AKindClickRefusedByTheDocumentsGoesBack)
{
    RecordingMessageService messages;
    ScopedMessageService installed{messages};
    TfrmPgAuthorizationDocRCI frame;
    frame.show();
    Open(frame, false);
    frame.edPersonCode->SetText(QStringLiteral("O'B"));
    ASSERT_EQ(frame.qPersonRegDocs().RecordCount(), 1);
    // findChildren lists the buttons in the order they were made: item 0 is the legal entity, item
    // 1 the natural person.
    const QList<QRadioButton*> items = frame.rgPersonType->findChildren<QRadioButton*>();
    ASSERT_EQ(items.size(), 2);
    const auto kind = [&] { return frame.qPersonDtl().FieldByName(QStringLiteral("block_type_code")).AsString(); };

    // No: the legal entity keeps its document and its item.
    messages.Answer(IDNO);
    items.at(1)->click();
    EXPECT_EQ(messages.Texts().size(), 1);
    EXPECT_EQ(kind(), QStringLiteral("IDJL1"));
    // The click had already checked the second button, so the refusal must move the mark back as
    // well as keep the field; otherwise the two would disagree.
    EXPECT_TRUE(items.at(0)->isChecked());
    EXPECT_EQ(frame.qPersonRegDocs().RecordCount(), 1);
    EXPECT_EQ(frame.frmPersonRegDocsRCI->RegDocType(), QStringLiteral("LEGL"));

    // Yes: a natural person without the legal entity's document.
    messages.Answer(IDYES);
    // The refusal left the first button checked, so this click changes the kind again and asks
    // anew.
    items.at(1)->click();
    EXPECT_EQ(kind(), QStringLiteral("IDIL1"));
    // The document goes together with the kind: agreeing to the question removes the rows that
    // belonged to the legal entity.
    EXPECT_EQ(frame.qPersonRegDocs().RecordCount(), 0);
    EXPECT_EQ(frame.frmPersonRegDocsRCI->RegDocType(), QStringLiteral("INDV"));
    EXPECT_TRUE(frame.Checks().CheckIsDefine(QStringLiteral("okpo"), ctDisabled));
}

} // namespace
