/*
 * Turns result codes into Russian text for people to read. A fixed table pairs each code with its
 * text, and errorText walks it from the top and copies the first match. A code with no row still
 * gets an answer: a sentence carrying the code in hexadecimal. The table is constant and nothing
 * else is kept between calls.
 */
#include "ErrorTexts.h"

#include "crypto/VcertAbi.h"

#include <cstdio>

namespace talvpki {

namespace {

// One row of the table; text points to a string literal, so rows own nothing and need no freeing.
struct CodeText {
    uint32_t code;
    const char* text;
};

// Holds success, the VCERT_E_ failures and the VCERT_S_ findings about a signature side by side.
// Similar rows differ in their subject: VCERT_S_CHAIN_UNTRUSTED speaks of the signer's
// certificate, VCERT_E_CHAIN_UNTRUSTED of a certificate in general. Row order matters only if a
// code appears twice, when the upper row wins. A new code without a row here falls through to the
// hexadecimal text.
const CodeText kTexts[] = {
    {VCERT_OK, "Операция выполнена успешно"},
    {VCERT_E_INVALID_PARAMETER, "Неверный параметр вызова функции"},
    {VCERT_E_INVALID_CONTEXT, "Неверный контекст криптографической сессии"},
    {VCERT_E_READ_FILE, "Ошибка чтения файла"},
    {VCERT_E_WRITE_FILE, "Ошибка записи файла"},
    {VCERT_E_BAD_FORMAT, "Неверный формат данных"},
    {VCERT_E_NO_PRIVATE_KEY, "Не найден закрытый ключ"},
    {VCERT_E_NOT_RECIPIENT, "Данные зашифрованы не для владельца ключей этой сессии"},
    {VCERT_E_SIGN_FAILED, "Ошибка формирования подписи"},
    {VCERT_E_ENCRYPT_FAILED, "Ошибка зашифрования"},
    {VCERT_E_UNSUPPORTED_ALGORITHM, "Алгоритм не поддерживается: не загружен модуль ГОСТ"},
    {VCERT_E_SOME_SIGNATURES_INVALID, "Одна или несколько подписей неверны"},
    {VCERT_E_NO_SIGNATURES, "Подписи не найдены"},
    {VCERT_S_DATA_CHANGED, "Данные изменены после подписания или подпись повреждена"},
    {VCERT_S_SIGNER_UNKNOWN, "Сертификат подписавшего не найден в локальном справочнике"},
    {VCERT_S_CHAIN_UNTRUSTED, "Сертификат подписавшего не доверен: цепочка не ведёт к сертификату УЦ из локального справочника"},
    {VCERT_S_SIGNER_REVOKED, "Сертификат подписавшего отозван"},
    {VCERT_S_CRL_MISSING, "Нет действующего списка отозванных сертификатов издателя"},
    {VCERT_S_CERT_EXPIRED, "Срок действия сертификата подписавшего истёк или не наступил"},
    {VCERT_E_KEY_UNREADABLE, "Открытый ключ сертификата не распознан"},
    {VCERT_E_PSE_NOT_FOUND, "Персональный справочник не найден"},
    {VCERT_E_LOCAL_STORE_NOT_FOUND, "Локальный справочник не найден"},
    {VCERT_E_CHAIN_UNTRUSTED, "Сертификат не доверен: цепочка не ведёт к сертификату УЦ из локального справочника"},
    {VCERT_E_CERT_NOT_IN_STORE, "Сертификат не найден в справочнике"},
    {VCERT_E_CERT_EXPIRED, "Срок действия сертификата истёк или не наступил"},
    {VCERT_E_CERT_NOT_FOUND, "Сертификат не найден"},
    {VCERT_E_STORE_EMPTY, "Справочник не содержит сертификатов"},
    {VCERT_E_SERVER_UNREACHABLE, "Нет связи с криптосервером"},
    {VCERT_E_WRONG_PASSWORD, "Неверный пароль криптосервера"},
    {VCERT_E_NOT_AUTHORIZED, "Функция криптосервера не разрешена: сессия не авторизована"},
    {VCERT_E_KEY_LOCKED, "Закрытый ключ защищён паролем: пароль ключа не введён"},
    {VCERT_E_WRONG_KEY_PASSWORD, "Неверный пароль закрытого ключа"},
    {VCERT_E_CRL_FETCH_FAILED, "Не удалось получить список отозванных сертификатов"},
    {VCERT_E_CRL_INVALID, "Список отозванных сертификатов повреждён или подписан не издателем"},
    {VCERT_E_LDAP, "Ошибка обращения к сетевому справочнику"},
    {VCERT_E_UNKNOWN_COMMAND, "Неизвестная команда"},
    {VCERT_E_CRL_OLDER, "Список отозванных сертификатов старше уже загруженного"},
    {VCERT_E_FILE_BUSY, "Файл занят другим процессом"},
    {VCERT_E_EMPTY_PATH, "Не задан путь к справочнику"},
};

} // namespace

std::string errorText(uint32_t code)
{
    for (const CodeText& t : kTexts)
        if (t.code == code)
            return t.text;
    // Cyrillic letters take two bytes in UTF-8: 20 letters, 3 spaces and the 10 characters of the
    // number make 53 bytes, 54 with the terminator. A longer wording needs this size checked
    // again, since snprintf would cut it.
    char text[64];
    // Pads to eight digits, so code 0x1F reads 0x0000001F.
    std::snprintf(text, sizeof text, "Неизвестный код ошибки 0x%08X", code);
    return text;
}

} // namespace talvpki
