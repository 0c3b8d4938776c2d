// Pictures drawn from a list of shapes: {"file", "width", "height", "ops": [...]}.
// Ops: {"fill": c}, {"gradient": [top, bottom]}, {"rect": [x, y, w, h], "color": c},
// {"circle": [cx, cy, r], "color": c}, {"ring": [cx, cy, r, thickness], "color": c},
// {"text": "...", "at": [x, y], "size": pixels, "face": "DejaVu Sans", "bold": bool, "color": c}.
#include "dk4build/build_context.h"
#include "dk4build/canvas.h"
#include "dk4build/text_drawing.h"

namespace {

void ApplyOp(BuildContext& ctx, Canvas& canvas, const Json& op) {
  Colour colour = ParseColour(op.value("color", std::string("#ffffff")));
  if (op.contains("fill")) canvas.Fill(ParseColour(op["fill"].get<std::string>()));
  if (op.contains("gradient"))
    canvas.VerticalGradient(ParseColour(op["gradient"][0].get<std::string>()),
                            ParseColour(op["gradient"][1].get<std::string>()));
  if (op.contains("rect")) {
    const auto& r = op["rect"];
    canvas.Rect(r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>(), colour);
  }
  if (op.contains("circle")) {
    const auto& c = op["circle"];
    canvas.Circle(c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), colour);
  }
  if (op.contains("ring")) {
    const auto& c = op["ring"];
    canvas.Ring(c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>(), colour);
  }
  if (op.contains("text")) {
    const auto& at = op["at"];
    if (!DrawCanvasText(canvas, at[0].get<int>(), at[1].get<int>(), op["text"].get<std::string>(),
                        op.value("face", std::string("DejaVu Sans")), op.value("size", 24), op.value("bold", false),
                        colour))
      ctx.Error("no font for the text " + op["text"].get<std::string>());
  }
}

}  // namespace

void BuildPictures(BuildContext& ctx, const Json& section) {
  for (const auto& entry : section) {
    std::string file = entry.value("file", std::string());
    Canvas canvas(entry.value("width", 256), entry.value("height", 256));
    for (const auto& op : entry.value("ops", Json::array())) ApplyOp(ctx, canvas, op);
    if (!canvas.WriteTga(ctx.Output(file))) ctx.Error("cannot write " + file);
  }
}
