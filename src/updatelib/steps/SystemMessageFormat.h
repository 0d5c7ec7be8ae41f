#pragma once

// The format of a system message (version 142.1): the column
// system_messages.message_format and the procedure p_add_system_message with
// its fifth parameter, the format "TEXT" or "HTML". The procedure refuses an
// unknown type ("Неизвестный тип системного сообщения %s."), an unknown user
// ("Неизвестный идентификатор пользователя %d.") and an unknown format
// ("Неизвестный формат сообщения %s."); the four-argument call of older
// programs writes "TEXT".
void InstallSystemMessageFormat();
