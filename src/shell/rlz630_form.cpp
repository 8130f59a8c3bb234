#include "shell/rlz630_form.h"

namespace rlz::shell {
namespace {

using forms::ControlKind;

forms::ApplicationDefinition make_application() {
  forms::FormDefinition form;
  form.name = "RLZ630";
  form.caption = "税率マスタ保守";
  form.geometry = {10, 12, 626, 267};
  form.minimise_button = true;
  form.maximise_button = false;
  form.sizing_border = false;
  form.background = {192, 192, 192};
  form.control_background = {255, 255, 255};
  form.control_font = {"ＭＳ Ｐゴシック", 12, 400};
  // In slot order: the slot of a control is its place here plus one.
  form.controls = {
      {"G-ZEIKBN", ControlKind::kPicField, "", "9999", {102, 42, 57, 20}},
      // Name and symbol take no more than the record keeps of them.
      {"G-ZEINAM", ControlKind::kEditField, "", "", {101, 81, 259, 20}, true, 20},
      {"G-ZEINAMS", ControlKind::kEditField, "", "", {101, 114, 28, 20}, true, 2},
      {"G-ZEIRITU", ControlKind::kPicField, "", "ZZ9.99", {101, 146, 59, 20}},
      {"B-UPD", ControlKind::kPushButton, "更新", "", {427, 68, 75, 22}},
      // Lies below the form's visible area.
      {"GCYMD", ControlKind::kTextLabel, "99999999", "", {550, 410, 60, 15}},
      {"LABEL16", ControlKind::kTextLabel, "税区分", "", {24, 41, 60, 20}},
      {"LABEL27", ControlKind::kTextLabel, "税率", "", {24, 146, 50, 20}},
      {"LABEL28", ControlKind::kTextLabel, "税区分名", "", {24, 81, 70, 20}},
      {"B-BACK", ControlKind::kPushButton, "《BACK]", "", {350, 40, 70, 20}},
      {"B-NEXT", ControlKind::kPushButton, "[NEXT》", "", {430, 40, 70, 20}},
      {"B-END", ControlKind::kPushButton, "[END]", "", {510, 40, 70, 20}},
      {"B-DEL", ControlKind::kPushButton, "削除", "", {401, 153, 128, 32}},
      {"LABEL30", ControlKind::kTextLabel, "税区分記号", "", {24, 114, 70, 20}},
      // The bulk-creation button is defined hidden.
      {"PUSH10", ControlKind::kPushButton, "一括作成テスト", "", {505, 209, 101, 22}, false},
  };
  return {"RLZ630.EXE", std::move(form)};
}

}  // namespace

const forms::ApplicationDefinition& rlz630_application() {
  static const forms::ApplicationDefinition application = make_application();
  return application;
}

}  // namespace rlz::shell
