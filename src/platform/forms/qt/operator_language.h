#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace rlz::forms {

// Installs the translation of the runtime's own texts into the language of `locale`, when one
// is built in (English needs none). A locale that names no language ("C", "POSIX", or none set)
// gets Japanese, the language of the forms this runtime shows. Answers the installed translator,
// owned by the application, or nullptr.
QTranslator* install_operator_language(QCoreApplication& application, const QLocale& locale);

}  // namespace rlz::forms
