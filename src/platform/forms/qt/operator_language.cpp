#include "platform/forms/qt/operator_language.h"

namespace rlz::forms {

QTranslator* install_operator_language(QCoreApplication& application, const QLocale& locale) {
  const QLocale language =
      locale.language() == QLocale::C ? QLocale(QLocale::Japanese, QLocale::Japan) : locale;
  auto* translator = new QTranslator(&application);
  // The translations are built with the program and carried in it as resources.
  if (translator->load(language, "rlz630", "_", ":/i18n") &&
      QCoreApplication::installTranslator(translator)) {
    return translator;
  }
  delete translator;
  return nullptr;
}

}  // namespace rlz::forms
