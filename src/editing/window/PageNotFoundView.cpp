#include "editing/window/PageNotFoundView.h"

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
    FLbError->setText(QStringLiteral("Программная ошибка: закладка «%1» недоступна").arg(NotFondPageName));
}

bool TfrmPageNotFoundView::IsModified()
{
    return false;
}

TErrorType TfrmPageNotFoundView::SyntaxCheck(int)
{
    return etSuccess;
}

void TfrmPageNotFoundView::UpdateEdit() {}
