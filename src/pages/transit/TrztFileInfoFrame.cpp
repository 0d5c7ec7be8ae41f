/*
 * Shows the delivery details of a transit document for one side, with the errors and warnings
 * recorded for it. The side picks a row of a constant table, which supplies the caption, the two
 * columns for the edits and the type used to query the check results. SetTranzitDocId loads the
 * results, and ShowResult draws the current one again after loading and after a move. AfterShow
 * sets the visibility of the results panel from the loaded results, so it belongs after
 * SetTranzitDocId.
 */
#include "pages/transit/TrztFileInfoFrame.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct TSide
{
    const char* caption;
    const char* letterColumn;
    const char* timeColumn;
    const char* checkingType;
};

// Indexed by TCheckingType, so the rows must keep the order of that enum: ctKVB is 0, ctRecepient
// is 1.
const TSide kSides[] = {
    {"Реквизиты в КВБ", "kvb_letter_id", "kvb_recept_time", "KVB"},
    {"Реквизиты у получателя", "recipient_letter_id", "recipient_deliv_time", "RCP"},
};

} // namespace

TTrzt_FileInfo_Frm::TTrzt_FileInfo_Frm(QWidget* parent) : TFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    lbCaption = new QLabel(this);
    QFont bold = lbCaption->font();
    bold.setBold(true);
    lbCaption->setFont(bold);
    layout->addWidget(lbCaption);
    auto* header = new QFormLayout;
    edLetterId = new TkvbDBEdit(this);
    edDelivTime = new TkvbDBEdit(this);
    header->addRow(QStringLiteral("Номер документа"), edLetterId);
    header->addRow(QStringLiteral("Время доставки"), edDelivTime);
    layout->addLayout(header);

    pnlResults = new QWidget(this);
    auto* results = new QVBoxLayout(pnlResults);
    results->setContentsMargins(0, 0, 0, 0);
    results->addWidget(new QLabel(QStringLiteral("Причина отказа"), pnlResults));
    mmDescription = new QPlainTextEdit(pnlResults);
    mmDescription->setReadOnly(true);
    mmDescription->setMaximumHeight(60);
    results->addWidget(mmDescription);
    auto* moves = new QHBoxLayout;
    lbRecNo = new QLabel(pnlResults);
    btUp = new QToolButton(pnlResults);
    btUp->setArrowType(Qt::UpArrow);
    btDown = new QToolButton(pnlResults);
    btDown->setArrowType(Qt::DownArrow);
    moves->addWidget(lbRecNo);
    moves->addStretch();
    moves->addWidget(btUp);
    moves->addWidget(btDown);
    results->addLayout(moves);
    layout->addWidget(pnlResults);
    pnlResults->hide();

    connect(btUp, &QToolButton::clicked, this, [this] { Move(-1); });
    connect(btDown, &QToolButton::clicked, this, [this] { Move(1); });
}

TTrzt_FileInfo_Frm::~TTrzt_FileInfo_Frm()
{
    // The edits let go of the page's row before it goes.
    edLetterId->SetDataSource(nullptr, QString());
    edDelivTime->SetDataSource(nullptr, QString());
}

// The side is stored before SetDataSet is called, because SetDataSet chooses the columns by it;
// passing the same row again moves the edits to the new side's columns. The query keeps errors and
// warnings and sets no order, so up and down follow the order the database returns.
void TTrzt_FileInfo_Frm::SetTranzitDocId(int tranzitDocId, TCheckingType checkingType)
{
    FTranzitDocId = tranzitDocId;
    FCheckingType = checkingType;
    const TSide& side = kSides[checkingType];
    lbCaption->setText(QString::fromUtf8(side.caption));
    SetDataSet(FDataSet);
    FResults = OpenParamQuery(QStringLiteral("select severity, description\rfrom tranzit_doc_checkings \rwhere "
                                             "tranzit_doc_id = :P0 and checking_type = :P1 and severity in ('ERR', 'WRN')"),
                              {tranzitDocId, QLatin1String(side.checkingType)}, {ftInteger, ftString});
    ShowResult();
}

// The row is remembered so that a later change of side can bind to it again. Until SetTranzitDocId
// has run, the columns are those of ctKVB.
void TTrzt_FileInfo_Frm::SetDataSet(TDataSet* dataSet)
{
    FDataSet = dataSet;
    const TSide& side = kSides[FCheckingType];
    edLetterId->SetDataSource(dataSet, QLatin1String(side.letterColumn));
    edDelivTime->SetDataSource(dataSet, QLatin1String(side.timeColumn));
}

void TTrzt_FileInfo_Frm::AfterShow()
{
    pnlResults->setVisible(FResults && !FResults->IsEmpty());
}

void TTrzt_FileInfo_Frm::Move(int distance)
{
    // There are no results before the first SetTranzitDocId.
    if (!FResults || FResults->IsEmpty())
        return;
    FResults->MoveBy(distance);
    ShowResult();
}

void TTrzt_FileInfo_Frm::ShowResult()
{
    const bool any = FResults && !FResults->IsEmpty();
    const bool error = any && FResults->FBNS(QStringLiteral("severity")).trimmed() == QLatin1String("ERR");
    mmDescription->setPlainText(any ? FResults->FBNS(QStringLiteral("description")) : QString());
    // Starting from the frame's own palette drops the red and yellow of an earlier error when the
    // next result is a warning.
    QPalette colours = palette();
    if (error) {
        colours.setColor(QPalette::Base, Qt::red);
        colours.setColor(QPalette::Text, Qt::yellow);
    }
    mmDescription->setPalette(colours);
    lbRecNo->setText(any ? QStringLiteral("%1 / %2").arg(FResults->RecNo()).arg(FResults->RecordCount()) : QString());
    // Record numbers count from 1: on the first of three the label reads "1 / 3", up is off and
    // down is on.
    btUp->setEnabled(any && FResults->RecNo() > 1);
    btDown->setEnabled(any && FResults->RecNo() < FResults->RecordCount());
}
