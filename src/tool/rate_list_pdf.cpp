/*
 * Lays out a table of tax categories as a PDF in memory and returns its bytes. rate_list_pdf
 * checks the font, opens a painter on the writer, measures how many rows fit, then hands one slice
 * of the categories to each page. ListPainter does the drawing, with its heights derived from the
 * line height of the body font. The painter has to be ended before the buffer is read, because
 * that completes the document.
 */
#include "tool/rate_list_pdf.h"

#include <QDate>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>

#include "tool/messages.h"

namespace rlz::tool {
namespace {

// The font the window substitutes for the form's ＭＳ Ｐゴシック.
constexpr const char* kFontFamily = "IPAPGothic";
constexpr double kMarginMillimetres = 18.0;
constexpr double kTitlePoints = 18.0;
constexpr double kBodyPoints = 10.5;
constexpr double kRowSpacing = 1.7;  // row height in lines of body text

// Column starts as shares of the printable width, and whether the column is right-aligned.
struct Column {
  const char* heading;
  double start;
  double end;
  bool right_aligned;
};
// The order must match the cells array in page(), which is paired with this one by index. The gaps
// between one end and the next start keep neighbouring columns apart.
constexpr std::array<Column, 4> kColumns = {{
    {"コード", 0.00, 0.12, false},
    {"名称", 0.14, 0.62, false},
    {"記号", 0.66, 0.76, false},
    {"税率（％）", 0.80, 1.00, true},
}};

QString text_of(const std::string& utf8) { return QString::fromStdString(utf8); }

// Draws on a painter that is already active on the writer. It keeps references to both, so they
// must outlive it.
class ListPainter {
 public:
  ListPainter(QPdfWriter& writer, QPainter& painter, const std::string& master_path,
              std::size_t pages)
      : writer_(writer), painter_(painter), master_path_(text_of(master_path)), pages_(pages) {
    body_.setPointSizeF(kBodyPoints);
    title_.setPointSizeF(kTitlePoints);
    title_.setBold(true);
    painter_.setFont(body_);
    // Measured against the writer, so the height comes in the writer's resolution, the same units
    // as the viewport.
    line_ = QFontMetricsF(body_, &writer_).height();
    row_ = line_ * kRowSpacing;
  }

  [[nodiscard]] std::size_t rows_per_page() const {
    // Takes off the header and one more row for the page number at the foot. At a height of 60
    // lines this is (60 - 7 - 1.7) / 1.7 = 30.2, so 30 rows. The minimum of 1 keeps the caller
    // from dividing by zero.
    return static_cast<std::size_t>(std::max(1.0, (height() - header_height() - row_) / row_));
  }

  void page(std::size_t number, const std::vector<TaxCategory>& rows) {
    // The writer starts out on its first page, so a new one is needed only from the second.
    if (number > 1) writer_.newPage();
    double y = header(number);
    for (const TaxCategory& category : rows) {
      const std::array<std::string, 4> cells = {category.code, category.name, category.symbol,
                                                category.rate};
      for (std::size_t i = 0; i < kColumns.size(); ++i) cell(kColumns[i], y, text_of(cells[i]));
      y += row_;
    }
    // Drawing at a point sets the baseline of the text, hence one line below where the first row
    // would start.
    if (rows.empty())
      painter_.drawText(QPointF(0, y + line_), "登録されている税区分はありません。");
  }

 private:
  [[nodiscard]] double width() const { return painter_.viewport().width(); }
  [[nodiscard]] double height() const { return painter_.viewport().height(); }
  // Must agree with header(): headings at 5.0 lines, a row of 1.7 and a gap of 0.3 make 7.0. If
  // they drift apart, rows_per_page() counts wrongly.
  [[nodiscard]] double header_height() const { return line_ * 7.0; }

  void cell(const Column& column, double y, const QString& text) {
    // For a printable width of 1000, the name column starts at 140 and is 480 wide.
    const QRectF box(column.start * width(), y, (column.end - column.start) * width(), row_);
    const auto alignment = column.right_aligned ? Qt::AlignRight : Qt::AlignLeft;
    painter_.drawText(box, static_cast<int>(alignment | Qt::AlignVCenter), text);
  }

  // The title block and the column headings; answers where the first row goes.
  double header(std::size_t number) {
    painter_.setFont(title_);
    painter_.drawText(QRectF(0, 0, width(), line_ * 2.5), Qt::AlignHCenter | Qt::AlignTop,
                      "税率一覧表");
    painter_.setFont(body_);
    const QString date = QDate::currentDate().toString("yyyy年M月d日");
    painter_.drawText(QRectF(0, line_ * 3.0, width(), line_), Qt::AlignLeft,
                      "マスタ: " + master_path_);
    painter_.drawText(QRectF(0, line_ * 3.0, width(), line_), Qt::AlignRight, "作成日: " + date);
    const double top = line_ * 5.0;
    for (const Column& column : kColumns) cell(column, top, column.heading);
    painter_.drawLine(QPointF(0, top + row_), QPointF(width(), top + row_));
    // The page number sits in the bottom line, inside the row that rows_per_page() leaves free.
    painter_.drawText(QRectF(0, height() - line_, width(), line_), Qt::AlignHCenter,
                      QString("%1 / %2 ページ").arg(number).arg(pages_));
    return top + row_ + line_ * 0.3;
  }

  QPdfWriter& writer_;
  QPainter& painter_;
  QString master_path_;
  std::size_t pages_;
  QFont body_{kFontFamily};
  QFont title_{kFontFamily};
  double line_ = 0;
  double row_ = 0;
};

}  // namespace

std::optional<std::string> rate_list_pdf(const std::vector<TaxCategory>& categories,
                                         const std::string& master_path) {
  // Qt would otherwise put another font in its place without an error.
  if (!QFontDatabase::families().contains(kFontFamily)) {
    say_error(std::string("一覧表のフォント ") + kFontFamily + " がありません。",
              "fonts-ipafont-gothic を入れてください（apt-get install fonts-ipafont-gothic）。");
    return std::nullopt;
  }
  // Made in memory: QPdfWriter says nothing of a write that fails, and the file is written whole
  // or not at all by the caller.
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  // Buffer, writer and painter are declared in this order so that each is destroyed before the one
  // it writes to, on the early returns too.
  QPdfWriter writer(&pdf);
  // Page size and margins are set before the painter begins, so that they hold for the first page.
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(
      QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
      QPageLayout::Millimeter);
  writer.setTitle("税率一覧表");
  writer.setCreator("rlz630-master");
  QPainter painter;
  if (!painter.begin(&writer)) {
    say_error("一覧表の PDF を作れませんでした。");
    return std::nullopt;
  }
  // A throwaway layout first, only to learn how many rows fit on a page.
  const std::size_t per_page = ListPainter(writer, painter, master_path, 1).rows_per_page();
  // Rounds up: at 30 rows a page, 60 categories take 2 pages and 61 take 3. An empty list still
  // gets one page, which carries the notice.
  const std::size_t pages = std::max<std::size_t>(1, (categories.size() + per_page - 1) / per_page);
  ListPainter list(writer, painter, master_path, pages);
  for (std::size_t number = 1; number <= pages; ++number) {
    // Both ends are capped at the size of the list: with 61 categories at 30 a page, page 3 runs
    // from 60 to 61.
    const auto first = categories.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                (number - 1) * per_page, categories.size()));
    const auto last = categories.begin() +
                      static_cast<std::ptrdiff_t>(std::min(number * per_page, categories.size()));
    list.page(number, std::vector<TaxCategory>(first, last));
  }
  if (!painter.end() || pdf.data().isEmpty()) {
    say_error("一覧表の PDF を作り終えられませんでした。");
    return std::nullopt;
  }
  return pdf.data().toStdString();
}

}  // namespace rlz::tool
