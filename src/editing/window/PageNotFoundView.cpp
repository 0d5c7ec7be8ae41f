#include "editing/window/PageNotFoundView.h"

#include "editing/checks/SyntaxChecker.h"
#include "editing/window/OrderViewList.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

TfrmPageNotFoundView::TfrmPageNotFoundView(QWidget* parent)
    : TfrmBaseOrderView(parent)
    , FLbError(new QLabel(QStringLiteral("Программная ошибка: закладка %s недоступна"), RzPanel1()))
{
    FLbError->setObjectName(QStringLiteral("lbError"));
    FLbError->setAlignment(Qt::AlignCenter);
    FLbError->setWordWrap(true);
    QFont font = FLbError->font();
    font.setPointSize(16);
    font.setBold(true);
    FLbError->setFont(font);
    auto* layout = new QVBoxLayout(RzPanel1());
    layout->addWidget(FLbError);
}

TfrmPageNotFoundView::~TfrmPageNotFoundView() = default;

void TfrmPageNotFoundView::OpenBodyOrder(int ADocID)
{
    // The missing page has no body of its own: nothing is opened.
    DocID = ADocID;
    TabName = NotFondPageName;
    FLbError->setText(MissingPageText());
}

QString TfrmPageNotFoundView::MissingPageText() const
{
    return QStringLiteral("Программная ошибка: закладка «%1» недоступна").arg(NotFondPageName);
}

bool TfrmPageNotFoundView::IsModified()
{
    return false;
}

TErrorType TfrmPageNotFoundView::SyntaxCheck(int)
{
    // What the missing page would have checked is unknown: the run fails here.
    AddError(MissingPageText(), nullptr);
    return OrderSyntaxChecker().CheckResult();
}

void TfrmPageNotFoundView::UpdateEdit() {}

QStringList MissingPageTexts(const TOrderViewList* pages)
{
    QStringList texts;
    if (pages)
        for (TfrmBaseOrderView* page : *pages)
            if (auto* missing = qobject_cast<TfrmPageNotFoundView*>(page))
                texts << missing->MissingPageText();
    return texts;
}
