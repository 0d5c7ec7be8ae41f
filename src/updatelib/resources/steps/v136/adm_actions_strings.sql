-- The settings that the administrator journal records, with the texts it
-- shows for them (store, key, action type, description, caption, whether the
-- values are written, translation rule); one insert per batch, in this order.
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'OWN_CODE', 4, 'Изменение в разделе Общие', 'Собственный код', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'SIGNER_FIO', 4, 'Изменение в разделе Общие', 'Уполномоченное лицо', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'SIGNER_POS', 4, 'Изменение в разделе Общие', 'Должность', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'SIMPLE_PROCESS', 4, 'Изменение в разделе Общие', 'Упрощённая обработка документов', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'CRDDL_AUTO_PROCESS', 4, 'Изменение в разделе Общие', 'Автоматическая обработка расчетного РЕПО', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'ANOTHER_CHECK', 4, 'Изменение в разделе Общие', 'Проверка документов другим пользователем', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'ANOTHER_SIGN', 4, 'Изменение в разделе Общие', 'Подпись документов другим пользователем', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'IT_SPEC_FULL_NAME', 4, 'Изменение в разделе Общие', 'Ф.И.О. ИТ – специалиста', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'IT_SPEC_PHONE_NUMBER', 4, 'Изменение в разделе Общие', 'Телефон ИТ-специалиста', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'IT_SPEC_EMAIL_ADDRESS', 4, 'Изменение в разделе Общие', 'Адрес электронной почты ИТ-специалиста', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'DBFileFolder', 8, 'Изменение в разделе База данных', 'Папка для хранения файлов на жестком диске', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'TempDir', 8, 'Изменен путь к папкам хранения документов', 'Временная папка', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'UnknownFilesDir', 8, 'Изменен путь к папкам хранения документов', 'Нераспознанные документы', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'BadDocumentsDir', 8, 'Изменен путь к папкам хранения документов', 'Ошибочные документы', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'NoticesDir', 8, 'Изменен путь к папкам хранения документов', 'Уведомления из реестров', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'OwnersDir', 8, 'Изменен путь к папкам хранения документов', 'Запросы по спискам владельцев', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'InfoLettersDir', 8, 'Изменен путь к папкам хранения документов', 'Информационные письма', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'report_templates', 8, 'Изменен путь к папкам хранения документов', 'Шаблоны отчетов', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'ConfirmationDir', 8, 'Изменен путь к папкам хранения документов', 'Уведомления о доставке', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'OrdersImportDir', 8, 'Изменен путь к папкам хранения документов', 'Уведомление о регистрации', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'ArchiveDocumentsDir', 8, 'Изменен путь к папкам хранения документов', 'Архивные документы', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'ExchangeMethod', 4, 'Изменен тип отправки получения документов', 'Тип отправки документов ', 'Y', 2)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_MAILTYPE', 4, 'Изменены параметры учетной записи Outlook', 'Тип транспорта', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_ACCOUNT', 4, 'Изменены параметры учетной записи Outlook', 'Учётная запись', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_SMTPHOST', 4, 'Изменены параметры  сервера почты POP3/SMTP', 'Адрес SMTP сервера', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_SMTPSENDERNAME', 4, 'Изменены параметры  сервера почты POP3/SMTP', 'Имя отправителя', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_SMTPSENDERADDR', 4, 'Изменены параметры  сервера почты POP3/SMTP', 'Адрес отправителя', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_SMTPCHECKAUTHENTICITY', 4, 'Изменены параметры  сервера почты POP3/SMTP', 'Проверять отправителя', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_SMTPASPOP3SERVER', 4, 'Изменены параметры  сервера почты POP3/SMTP', 'Использовать SMTP сервер как POP3', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_SMTPTLS', 4, 'Изменены параметры  сервера почты POP3/SMTP', 'Тип защищённого соединения для SMTP', 'Y', 4)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_POP3HOST', 4, 'Изменены параметры  сервера почты POP3/SMTP', 'Адрес POP3 сервера', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_POP3TLS', 4, 'Изменены параметры  сервера почты POP3/SMTP', 'Тип защищённого соединения для POP3', 'Y', 4)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_SMTPUSERNAME', 4, 'Изменены параметры сервера почты POP3/SMTP', 'Пользователь SMTP', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_SMTPPASSWORD', 4, 'Изменены параметры сервера почты POP3/SMTP', 'Пароль пользователя SMTP', 'N', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_POP3USERNAME', 4, 'Изменены параметры сервера почты POP3/SMTP', 'Пользователь POP3', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_POP3PASSWORD', 4, 'Изменены параметры сервера почты POP3/SMTP', 'Пароль пользователя POP3', 'N', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_KVBADDRESS', 4, 'Изменение в разделе «Отправлять и принимать документы, используя почту»', 'Получатель (Адрес КВБ)', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_USEADDITIONALADDRESS', 4, 'Изменение в разделе «Отправлять и принимать документы, используя почту»', 'Флаг использовать дополнительный (резервный) адрес КВБ', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'MAILER_ADDKVBADDR', 4, 'Изменение в разделе «Отправлять и принимать документы, используя почту»', 'Использовать дополнительный (резервный) адрес КВБ', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'COMMFOLDERS_EXPORTDIR', 4, 'Изменение в разделе «Отправлять и принимать документы через выделенные папки»', 'Папка для исходящих документов', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'COMMFOLDERS_IMPORTDIR', 4, 'Изменение в разделе «Отправлять и принимать документы через выделенные папки»', 'Папка для входящих документов', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'WS_URL', 4, 'Изменение в разделе «Web -канал»', 'WEB-канал – Адрес (Url)', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'ShowLogWindow', 4, 'Изменение в разделе «Ввод - вывод»', 'Показывать протокол ввода/вывода', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'PROCCES_FILES_ONLY_ONCE', 4, 'Изменение в разделе «Ввод - вывод»', 'Обрабатывать входящие пакеты только один раз', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'StoreTempFiles', 4, 'Изменение в разделе «Ввод - вывод»', 'Сохранять временные файлы', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'OPERMODE', 4, 'Изменен режим обмена', 'Режим обмена', 'Y', 5)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'ONLINE_AUTOSTART', 4, 'Изменение в разделе Режим обмена', 'Фоновый режим - Стартовать автоматически', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'ONLINE_USER_NAME', 4, 'Изменение в разделе Режим обмена', 'Фоновый режим - Код пользователя', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'ONLINE_ACTIVE_COMP', 4, 'Изменение в разделе Режим обмена', 'Фоновый режим - Имя компьютера', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'CRL_UPDATE_MODE', 4, 'Изменение в разделе Криптозащита', 'Параметры обновления СОС', 'Y', 6)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'USE_LDAP_IN_CE', 4, 'Изменение в разделе Криптозащита', 'Используется сертификат  из сетевых справочников при шифровании документов в закрытом конверте', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'HighlightStatuses', 4, 'Изменение в разделе Вид', 'Выделять состояние документов цветом', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'ShowGridHints', 4, 'Изменение в разделе Вид', 'Подсказки для длинных полей', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'CalcUnreadMessage', 4, 'Изменение в разделе Вид', 'Подсчитывать необработанные документы', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'RefreshList', 4, 'Изменение в разделе Вид', 'Обновлять список документов каждые', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'RefreshListCheck', 4, 'Изменение в разделе Вид', 'Обновлять список документов', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'AutoMarkReportsAsProcessed', 4, 'Изменение в разделе Документы', 'Помечать как «Обработанные» после просмотра или печати', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'AutoMoveProcessedToArchive', 4, 'Изменение в разделе Документы', 'Переносить в архив после просмотра или печати', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'OpenReportOnGrid', 4, 'Изменение в разделе Документы', 'Открывать данные по информационным отчетам  в виде таблицы', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('INI', 'CheckInputDocumentLists', 4, 'Изменение в разделе Документы', 'Сверять описи входящих', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'IMPORT_STATE', 4, 'Изменение в разделе Документы', 'Состояние документа после импорта', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'VALIDATE_AT_LOADING', 4, 'Изменение в разделе Документы', 'Проверять формат загружаемых документов', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'CHECK_SENDER_SIGN', 4, 'Изменение в разделе Документы', 'Проверять подпись отправителя', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'CHECK_DOVER_DATE', 4, 'Изменение в разделе Документы', 'Проверять срок действия доверенности участника транзита', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'CHECK_REQV', 4, 'Изменение в разделе Документы', 'Проверять соответствие лицевого счета и информации об участнике транзита сертификату', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'CHECK_OWN_DOC', 4, 'Изменение в разделе Документы', 'Проверять, что получен документ, относящейся к Вашей организации', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'AUTOIEROOT', 4, 'Изменение в разделе Авто экспорт/импорт', 'Корневая папка для документов', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'AUTOIEPERIOD', 4, 'Изменение в разделе Авто экспорт/импорт', 'Период опроса', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'AUTOIELOCKSEMAPHORE', 4, 'Изменение в разделе Авто экспорт/импорт', 'Блокировать доступ к файлу-семафору для синхронизации с внешними системами', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'AUTOEXPORTSEMAPHOREFILE', 4, 'Изменение в разделе Авто экспорт/импорт', 'Файл - семафор', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'AUTOIEAUTOSENDKVB', 4, 'Изменение в разделе Авто экспорт/импорт', 'Отправка пакетов с автоматическим формированием win.xml получателю KVB000MOS000', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'AUTOIMPORTSTOPONERROR', 4, 'Изменение в разделе Авто экспорт/импорт', 'Прерывать работу при обнаружении ошибочного входящего документа', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'MAKEAUTOREPORTS', 4, 'Изменение в разделе Авто экспорт/импорт', 'Выгружать отчеты по поручениям депо в папку', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'AUTOEXPORTSTOPONERROR', 4, 'Изменение в разделе Авто экспорт/импорт', 'Прерывать работу при обнаружении ошибочного документа', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'AUTOEXPORTSKIPMSGWITHERROR', 4, 'Изменение в разделе Авто экспорт/импорт', 'Запрет выгрузки ошибочных файлов в папку INBOX', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'AUTOIESEPARATEMODE', 4, 'Изменение в разделе Авто экспорт/импорт', 'Раздельный режим работы авто экспорта/импорта', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'AUTOIMPORTSEMAPHOREFILE', 4, 'Изменение в разделе Авто экспорт/импорт', 'Файл - семафор для авто импорта', 'Y', 0)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'ATTORNEY_SENDING', 4, 'Изменение в разделе Сценарии обработки', 'Отправка поручений через Поверенного', 'Y', 1)
go
insert into adm_actions_strings (aas_systemid, aas_varname, aas_type_id, aas_description, aas_object, aas_store_value, aas_rule_id) values ('SYS', 'ATTORNEY_CODE', 4, 'Изменение в разделе Сценарии обработки', 'Поверенный', 'Y', 0)
go
