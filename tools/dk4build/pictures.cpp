// Pictures: SVG files rasterized by rsvg-convert, or a list of shapes for the simple ones.
// SVG: {"file", "svg": source file, "width", "height", "frames": n, "vars": {"name": [n values]}}.
// With frames the file is a flip-book sequence: the two digits before its extension number the
// first frame and count up; in the SVG text "{t}" becomes the frame's place in the run (0 to
// below 1), "{i}" its index from 0, and "{name}" the frame's value of each var.
// Shapes: {"file", "width", "height", "ops": [...]} with the ops {"fill": c},
// {"gradient": [top, bottom]}, {"rect": [x, y, w, h], "color": c}, {"circle": [cx, cy, r],
// "color": c}, {"ring": [cx, cy, r, thickness], "color": c}, {"text": "...", "at": [x, y],
// "size": pixels, "face": "DejaVu Sans", "bold": bool, "color": c}.
// TGA files are written, or BMP for a file ending in ".bmp".
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "dk4build/build_context.h"
#include "dk4build/canvas.h"
#include "dk4build/run_program.h"
#include "dk4build/text_drawing.h"

namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string VarText(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// The data path of frame i: its two frame digits counted up by i.
std::string FramePath(const std::string& file, int i) {
  if (file.size() < 6) return file;
  const size_t digits = file.size() - 6;
  int first = std::atoi(file.substr(digits, 2).c_str());
  char number[8];
  std::snprintf(number, sizeof number, "%02d", (first + i) % 100);
  return file.substr(0, digits) + number + file.substr(digits + 2);
}

bool Rasterize(BuildContext& ctx, const std::string& svg, int width, int height, Canvas& canvas) {
  const std::filesystem::path in = ctx.outputDir / (".svg" + std::to_string(getpid()) + ".svg");
  const std::filesystem::path out = ctx.outputDir / (".svg" + std::to_string(getpid()) + ".png");
  std::ofstream(in, std::ios::binary) << svg;
  const int rc = RunProgram({"rsvg-convert", "-w", std::to_string(width), "-h", std::to_string(height), "-f", "png",
                             "-o", out.string(), in.string()});
  const bool ok = rc == 0 && canvas.ReadPng(out);
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  return ok;
}

void BuildSvgPicture(BuildContext& ctx, const Json& entry) {
  const std::string file = entry.value("file", std::string());
  static const bool haveRasterizer = HaveProgram("rsvg-convert");
  if (!haveRasterizer) {
    ctx.Error("rsvg-convert (Debian package librsvg2-bin) is needed for " + file);
    return;
  }
  const std::string source = ReadText(ctx.Source(entry["svg"].get<std::string>()));
  if (source.empty()) {
    ctx.Error("cannot read the SVG of " + file);
    return;
  }
  const int frames = std::max(1, entry.value("frames", 1));
  const Json vars = entry.value("vars", Json::object());
  for (int i = 0; i < frames; ++i) {
    std::string svg = source;
    ReplaceAll(svg, "{t}", std::to_string(static_cast<double>(i) / frames));
    ReplaceAll(svg, "{i}", std::to_string(i));
    for (const auto& [name, values] : vars.items())
      ReplaceAll(svg, "{" + name + "}", VarText(values.at(static_cast<size_t>(i) % values.size())));
    const std::string path = frames > 1 ? FramePath(file, i) : file;
    Canvas canvas(1, 1);
    if (!Rasterize(ctx, svg, entry.value("width", 256), entry.value("height", 256), canvas))
      ctx.Error("rsvg-convert could not rasterize " + path);
    else if (!canvas.Write(ctx.Output(path)))
      ctx.Error("cannot write " + path);
  }
}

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
    if (entry.contains("svg")) {
      BuildSvgPicture(ctx, entry);
      continue;
    }
    std::string file = entry.value("file", std::string());
    Canvas canvas(entry.value("width", 256), entry.value("height", 256));
    for (const auto& op : entry.value("ops", Json::array())) ApplyOp(ctx, canvas, op);
    if (!canvas.Write(ctx.Output(file))) ctx.Error("cannot write " + file);
  }
}
