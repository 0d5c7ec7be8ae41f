/*
 * Builds the page shown in place of one that cannot be found and derives the words users see for
 * it. NotFondPageName has to be set before OpenBodyOrder, which turns it into the tab caption and
 * the message on the label. The same message serves the label, the check's error and the list that
 * MissingPageTexts gathers, so the three agree. Captions come from a table of patterns tried from
 * the top, with order sheets as the fallback.
 */
#include "editing/window/PageNotFoundView.h"

#include "editing/checks/SyntaxChecker.h"
#include "editing/window/OrderViewList.h"

#include <QFont>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

TfrmPageNotFoundView::TfrmPageNotFoundView(QWidget* parent)
    : TfrmBaseOrderView(parent)
    , FLbError(new QLabel(QStringLiteral("Программная ошибка: закладка %s недоступна"), RzPanel1()))
{
    FLbError->setObjectName(QStringLiteral("lbError"));
    FLbError->setAlignment(Qt::AlignCenter);
    FLbError->setWordWrap(true);
    // The font is changed on a copy, so the new size and weight take effect only through setFont.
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
    // Both texts are built from the identifier at this moment; changing NotFondPageName later does
    // not refresh them.
    TabName = StandInPageCaption(NotFondPageName);
    FLbError->setText(MissingPageText());
}

QString TfrmPageNotFoundView::MissingPageText() const
{
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no argument.
    return ::MissingPageText(NotFondPageName);
}

bool TfrmPageNotFoundView::IsModified()
{
    return false;
}

TErrorType TfrmPageNotFoundView::SyntaxCheck(int)
{
    // What the missing page would have checked is unknown: the run fails here.
    AddError(MissingPageText(), nullptr);
    // Asked for after the error is added, so that the result can take it into account.
    return OrderSyntaxChecker().CheckResult();
}

void TfrmPageNotFoundView::UpdateEdit() {}

namespace {

// The tab captions of the pages by their identifiers' patterns, first match
// wins: the user reads what the page is, never its identifier.
struct TCaptionRule
{
    const char* pattern;
    const char* caption;
};

// Order matters where patterns overlap: trz_agr_text must meet its own row before the broader
// ^trz_agr, or it would be called "Договор". A pattern without anchors matches anywhere in the
// identifier. Patterns are in lower case because the identifier is lowered before matching.
const TCaptionRule kCaptionRules[] = {
    {"^(files|filefiles|trzfiles)$", "Файлы"},
    {"^file_doc$", "Документ"},
    {"^trz_history$", "История"},
    {"^history$", "Свойства"},
    {"^reports$", "Отчеты"},
    {"regform$", "Рег. форма"},
    {"^matching$", "Мэтчинг"},
    {"^trz_stnd$", "Транзитный документ"},
    {"^(fmq_stnd|rpz2_gen_editor)$", "Документ"},
    {"_title$", "Заголовок"},
    {"_reqv$", "Реквизиты"},
    {"_rest$", "Дополнительно"},
    {"_format$", "Формат"},
    {"^ol_corpact_list$", "Список"},
    {"^ol_corpact_unreg$", "Незарегистрированные"},
    {"^bsktcalc_header$", "Заголовок"},
    {"^bsktcalc_body$", "Корзина"},
    {"^bsktcalc_orders$", "Поручения"},
    {"^credi_deal$", "Сделка"},
    {"^credi_deal_doc$", "Документы сделки"},
    {"^credi_form$", "Форма"},
    {"^credi_letter$", "Письмо"},
    {"^credi_mark$", "Отметки"},
    {"^deals_info$", "Сделки"},
    {"insttodeliver", "Передаточное распоряжение"},
    {"reqforstatement", "Запрос на выписку"},
    {"registerofshareholders", "Реестр владельцев"},
    {"freeformatmessage", "Сообщение"},
    {"statusprocessingadvice", "Статус обработки"},
    {"redemptrep", "Отчет о погашении"},
    {"infoclientsnd", "Сведения о клиентах"},
    {"^trz_agr_text$", "Текст договора"},
    {"^trz_agr", "Договор"},
    {"^trz_fainf$", "Квитанция"},
    {"^trz_fatca$", "Анкета"},
    {"fkextract", "Выписка"},
    {"^trz_subscrlist$", "Список подписки"},
    {"^ank_deal", "Анкета сделки"},
    {"anket", "Анкета"},
    {"docs$", "Документы"},
    {"^fmq_order", "Поручение"},
    {"^asadvice$", "Уведомление о согласии"},
};

} // namespace

QString StandInPageCaption(const QString& identifier)
{
    const QString id = identifier.trimmed().toLower();
    for (const TCaptionRule& rule : kCaptionRules)
        if (QRegularExpression(QString::fromLatin1(rule.pattern)).match(id).hasMatch())
            return QString::fromUtf8(rule.caption);
    // An order's pages: "<order>_<sheet>", the first one the order itself.
    static const QRegularExpression sheet(QStringLiteral("^[0-9a-z]+_0*([0-9]+)$"));
    // Leading zeros stay outside the captured number: 26_02 gives 2 and so "Поручение, лист 2",
    // while 26_1 gives 1 and gets the plain caption. A number too large for int converts to 0 and
    // gets the plain caption too.
    const QRegularExpressionMatch match = sheet.match(id);
    if (match.hasMatch() && match.captured(1).toInt() > 1)
        return QStringLiteral("Поручение, лист %1").arg(match.captured(1).toInt());
    return QStringLiteral("Поручение");
}

QString MissingPageText(const QString& identifier)
{
    return QStringLiteral("Программная ошибка: закладка «%1» недоступна").arg(identifier);
}

// A null list gives no texts, and other kinds of page are passed over because the cast yields null
// for them.
QStringList MissingPageTexts(const TOrderViewList* pages)
{
    QStringList texts;
    if (pages)
        for (TfrmBaseOrderView* page : *pages)
            if (auto* missing = qobject_cast<TfrmPageNotFoundView*>(page))
                texts << missing->MissingPageText();
    return texts;
}
