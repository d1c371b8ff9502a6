/*
 * Turns a D-Bus method call on an accessibility path into its reply. Answer takes a snapshot of
 * the host's windows, resolves the path against it to a Node, wraps that in an Object and passes
 * the call on by interface; the function for the interface then matches the member, reads its
 * arguments and fills a Reply. Nodes point into the snapshot, so it has to outlive them. A return
 * of 0 on the way drops the reply begun so far, which is how unknown members and unreadable
 * arguments go back to sd-bus.
 */
#include "platform/a11y/objects.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/a11y/text.h"

namespace orv::a11y {
namespace {

// AT-SPI's numbers (atspi-constants.h).
enum Role : std::uint32_t { kRoleApplication = 75, kRoleFrame = 23, kRoleLabel = 29 };
// Bit positions, not masks: States() shifts 1 by them. They all lie below 32, so they fit the
// first of the two words GetState sends.
enum State : std::uint32_t {
  kStateActive = 1,
  kStateEnabled = 8,
  kStateSensitive = 24,
  kStateShowing = 25,
  kStateVisible = 30
};
enum Coords : std::uint32_t { kScreen = 0, kWindow = 1, kParent = 2 };
enum Layer : std::uint32_t { kLayerWidget = 3, kLayerWindow = 7 };

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kClick = "click";

// One object, resolved from its path against the host's windows of the moment.
struct Node {
  // The order matters: Role() and RoleName() index their tables by it.
  enum Kind { kApp, kFrame, kControl } kind = kApp;
  // Points into the vector the node was made from, and is good only while that vector is
  // unchanged; null for the application.
  const host::AccessibleWindow* window = nullptr;
  std::size_t control = 0;

  // For a kControl node only: the application has no window to look in.
  const host::AccessibleControl& Control() const { return window->controls[control]; }
};

// Finds the object a path names now. The number after the c is a position, so the path means
// whichever control stands there at the time of the call.
std::optional<Node> Resolve(const std::vector<host::AccessibleWindow>& windows,
                            std::string_view path) {
  if (path == kRootPath) return Node{};
  unsigned long window = 0, control = 0;
  char end = 0;
  const std::string p(path);
  // The count tells the shapes apart: a path ending in w5 gives 1, one ending in w5c2 gives 3.
  // With 2, a character follows the window's number but no second number does; below 1, the start
  // did not fit.
  const int n =
      std::sscanf(p.c_str(), "/org/a11y/atspi/accessible/w%lu%c%lu", &window, &end, &control);
  if (n < 1 || (n >= 2 && end != 'c') || n == 2) return std::nullopt;
  for (const auto& w : windows) {
    if (static_cast<unsigned long>(w.id) != window) continue;
    if (n == 1) {
      // sscanf is lenient: it takes leading zeros and ignores what follows the last number.
      // Building the path again and comparing leaves one spelling for each object: w05 parses as
      // 5, but WindowPath gives w5, so it is refused.
      if (p != WindowPath(w.id)) return std::nullopt;
      return Node{Node::kFrame, &w, 0};
    }
    if (control >= w.controls.size() || p != ControlPath(w.id, control)) return std::nullopt;
    return Node{Node::kControl, &w, control};
  }
  return std::nullopt;
}

std::string PathOf(const Node& node) {
  switch (node.kind) {
    case Node::kApp:
      return kRootPath;
    case Node::kFrame:
      return WindowPath(node.window->id);
    case Node::kControl:
      return ControlPath(node.window->id, node.control);
  }
  return kRootPath;
}

// A method return under construction. The first call that fails sets failed_, which stays set and
// makes Send refuse, so callers append without testing each step. It keeps a reference to the
// Answering, which must outlive it.
class Reply {
 public:
  Reply(const Answering& a, sd_bus_message* call) : a_(a) {
    if (a.sd.sd_bus_message_new_method_return(call, &m_) < 0) m_ = nullptr;
  }
  ~Reply() {
    // sd-bus holds its own reference to a message it has yet to write out, so ours is dropped
    // whether the reply was sent or given up.
    if (m_ != nullptr) a_.sd.sd_bus_message_unref(m_);
  }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  sd_bus_message* get() const { return m_; }
  template <typename... Args>
  void Append(const char* types, Args... args) {
    // The arguments go to a C variadic function, where nothing converts them: each must fit its
    // letter in the signature, and a std::string has to be passed as c_str().
    Check(a_.sd.sd_bus_message_append(m_, types, args...));
  }
  void Open(char type, const char* contents) {
    Check(a_.sd.sd_bus_message_open_container(m_, type, contents));
  }
  void Close() { Check(a_.sd.sd_bus_message_close_container(m_)); }
  int Send() {
    if (m_ == nullptr || failed_) return -1;
    // A null bus stands for the one the message belongs to; the null cookie says that no answer is
    // awaited.
    return a_.sd.sd_bus_send(nullptr, m_, nullptr) < 0 ? -1 : 1;
  }

 private:
  void Check(int r) { failed_ = failed_ || m_ == nullptr || r < 0; }
  const Answering& a_;
  sd_bus_message* m_ = nullptr;
  bool failed_ = false;
};

// A reference to an object: the bus name that holds it and its path.
void AppendRef(Reply& r, const std::string& bus, const std::string& path) {
  r.Append("(so)", bus.c_str(), path.c_str());
}

// One node as AT-SPI sees it. The node is copied, but its window still lies in the caller's
// snapshot, so an Object must not be kept beyond the call.
class Object {
 public:
  Object(const Answering& a, const Node& node) : a_(a), node_(node) {}

  std::string Name() const {
    switch (node_.kind) {
      case Node::kApp:
        return a_.application_name;
      case Node::kFrame:
        return node_.window->caption;
      case Node::kControl: {
        const host::AccessibleControl& c = node_.Control();
        // A control with no accessible name goes by the text it shows.
        return c.accessible_name.empty() ? c.text : c.accessible_name;
      }
    }
    return {};
  }
  std::string Description() const {
    return node_.kind == Node::kControl ? node_.Control().description : std::string();
  }
  std::uint32_t Role() const {
    // Indexed by Node::Kind, so the entries stand in its order.
    static constexpr std::uint32_t kRoles[] = {kRoleApplication, kRoleFrame, kRoleLabel};
    return kRoles[node_.kind];
  }
  const char* RoleName() const {
    static constexpr const char* kNames[] = {"application", "frame", "label"};
    return kNames[node_.kind];
  }
  // One bit a state. An enabled control has bits 8, 24, 25 and 30, which make 0x43000100; a
  // disabled one keeps 25 and 30, 0x42000000; a frame has the enabled control's bits and bit 1,
  // 0x43000102.
  std::uint32_t States() const {
    const std::uint32_t shown = 1u << kStateVisible | 1u << kStateShowing;
    const std::uint32_t usable = 1u << kStateEnabled | 1u << kStateSensitive;
    switch (node_.kind) {
      case Node::kApp:
        return 0;
      case Node::kFrame:
        return shown | usable | 1u << kStateActive;
      case Node::kControl:
        return shown | (node_.Control().enabled ? usable : 0);
    }
    return 0;
  }
  bool Clickable() const { return node_.kind == Node::kControl && node_.Control().enabled; }
  std::vector<const char*> Interfaces() const {
    switch (node_.kind) {
      case Node::kApp:
        return {kAccessible, kApplication};
      case Node::kFrame:
        return {kAccessible, kComponent};
      case Node::kControl:
        // A disabled control does not offer Action at all, so Answer turns DoAction away before it
        // can click.
        if (Clickable()) return {kAccessible, kComponent, kText, kAction};
        return {kAccessible, kComponent, kText};
    }
    return {};
  }
  bool Implements(const char* iface) const {
    for (const char* i : Interfaces()) {
      if (std::strcmp(i, iface) == 0) return true;
    }
    return false;
  }

  // The application's children point into `windows`, a frame's into the window the frame itself
  // was resolved to. A control has none.
  std::vector<Node> Children(const std::vector<host::AccessibleWindow>& windows) const {
    std::vector<Node> children;
    if (node_.kind == Node::kApp) {
      for (const auto& w : windows) children.push_back({Node::kFrame, &w, 0});
    } else if (node_.kind == Node::kFrame) {
      for (std::size_t i = 0; i < node_.window->controls.size(); ++i) {
        children.push_back({Node::kControl, node_.window, i});
      }
    }
    return children;
  }
  void AppendParent(Reply& r) const {
    switch (node_.kind) {
      case Node::kApp:
        // Until the desktop is known, the parent is the null path under our own bus name, so the
        // reference is still well formed.
        if (a_.desktop_bus.empty()) {
          AppendRef(r, a_.unique_name, kNullPath);
        } else {
          AppendRef(r, a_.desktop_bus, a_.desktop_path);
        }
        return;
      case Node::kFrame:
        AppendRef(r, a_.unique_name, kRootPath);
        return;
      case Node::kControl:
        AppendRef(r, a_.unique_name, WindowPath(node_.window->id));
        return;
    }
  }
  std::int32_t IndexInParent(const std::vector<host::AccessibleWindow>& windows) const {
    if (node_.kind == Node::kControl) return static_cast<std::int32_t>(node_.control);
    if (node_.kind == Node::kFrame) {
      for (std::size_t i = 0; i < windows.size(); ++i) {
        // Compared by address, so `windows` must be the very vector the node was resolved from;
        // with a fresh list from the host the index would be -1, as it is for the application.
        if (&windows[i] == node_.window) return static_cast<std::int32_t>(i);
      }
    }
    return -1;
  }

  // x, y, width, height in the coordinates asked for. Where the window system does not say
  // where the window is (Wayland), the screen's coordinates are the window's.
  host::PixelRect Extents(std::uint32_t coords) const {
    // Needs a window, so it must not be called for the application; Answer keeps to that because
    // the application does not implement Component.
    host::PixelRect r{0, 0, node_.window->client_width, node_.window->client_height};
    if (node_.kind == Node::kControl) r = node_.Control().rect;
    // A frame's parent is the application, so its parent coordinates are the screen's, while a
    // control's are its window's. With the client area at 100,50 on screen, a control at 10,20 is
    // at 110,70 for kScreen and at 10,20 for kWindow and kParent.
    if (coords == kScreen || (coords == kParent && node_.kind == Node::kFrame)) {
      if (const auto origin = a_.backend.ClientOnScreen(node_.window->id)) {
        r.x += origin->x;
        r.y += origin->y;
      }
    }
    return r;
  }

  // A property of an interface, appended as a variant; false for none.
  bool AppendProperty(Reply& r, std::string_view iface, std::string_view name) const {
    const std::string text = Name();
    if (iface == kAccessible) {
      if (name == "Name") return Variant(r, "s", text.c_str());
      if (name == "Description") return Variant(r, "s", Description().c_str());
      if (name == "HelpText" || name == "AccessibleId") {
        return Variant(r, "s", "");
      }
      if (name == "Locale") return Variant(r, "s", "");
      if (name == "ChildCount") {
        // The fresh list matters only to the application's count; a frame counts the controls of
        // its own window.
        const auto windows = a_.host.AccessibleWindows();
        return Variant(r, "i", static_cast<std::int32_t>(Children(windows).size()));
      }
      if (name == "Parent") {
        // Variant() takes a single value, and a reference is a structure of two, so this variant
        // is opened and closed by hand.
        r.Open('v', "(so)");
        AppendParent(r);
        r.Close();
        return true;
      }
    } else if (iface == kApplication && node_.kind == Node::kApp) {
      if (name == "ToolkitName") return Variant(r, "s", "Orvanta");
      if (name == "Version") return Variant(r, "s", "");
      if (name == "AtspiVersion") return Variant(r, "s", "2.1");
      if (name == "Id") return Variant(r, "i", 0);
    } else if (iface == kText && node_.kind == Node::kControl) {
      if (name == "CharacterCount") return Variant(r, "i", CharacterCount(text));
      if (name == "CaretOffset") return Variant(r, "i", 0);
    } else if (iface == kAction && Clickable()) {
      if (name == "NActions") return Variant(r, "i", 1);
    }
    return false;
  }

  // What GetAll goes through, in step with AppendProperty: a property handled there but not listed
  // here answers to Get and is absent from GetAll.
  static constexpr const char* kPropertyNames[][2] = {
      {kAccessible, "Name"},          {kAccessible, "Description"},  {kAccessible, "Parent"},
      {kAccessible, "ChildCount"},    {kAccessible, "Locale"},       {kAccessible, "AccessibleId"},
      {kAccessible, "HelpText"},      {kApplication, "ToolkitName"}, {kApplication, "Version"},
      {kApplication, "AtspiVersion"}, {kApplication, "Id"},          {kText, "CharacterCount"},
      {kText, "CaretOffset"},         {kAction, "NActions"},
  };

 private:
  template <typename T>
  static bool Variant(Reply& r, const char* type, T value) {
    // sd-bus takes a variant as two arguments, the type of its content and then the content.
    r.Append("v", type, value);
    return true;
  }

  const Answering& a_;
  Node node_;
};

bool Is(const Answering& a, sd_bus_message* call, const char* iface, const char* member) {
  // A negative result, an error, counts as no match.
  return a.sd.sd_bus_message_is_method_call(call, iface, member) > 0;
}

int AnswerProperties(const Answering& a, sd_bus_message* call, const Object& object) {
  // The strings read point into the call's message and last as long as it does, so they are not
  // freed here.
  const char* iface = nullptr;
  const char* name = nullptr;
  if (Is(a, call, kProperties, "Get")) {
    if (a.sd.sd_bus_message_read(call, "ss", &iface, &name) < 0) return 0;
    if (!object.Implements(iface)) return 0;
    Reply r(a, call);
    if (!object.AppendProperty(r, iface, name)) return 0;
    return r.Send();
  }
  if (Is(a, call, kProperties, "GetAll")) {
    if (a.sd.sd_bus_message_read(call, "s", &iface) < 0) return 0;
    Reply r(a, call);
    r.Open('a', "{sv}");
    // An interface the object lacks gives an empty dictionary here, where Get leaves the call
    // unanswered.
    if (object.Implements(iface)) {
      for (const auto& [i, n] : Object::kPropertyNames) {
        if (std::strcmp(i, iface) != 0) continue;
        r.Open('e', "sv");
        r.Append("s", n);
        // The entry is already open and holds its name; it needs a value before it can be closed.
        if (!object.AppendProperty(r, i, n)) r.Append("v", "s", "");
        r.Close();
      }
    }
    r.Close();
    return r.Send();
  }
  if (Is(a, call, kProperties, "Set")) {
    // The registry gives the application an id; nothing else is writable, and nothing here
    // needs to keep it.
    return a.sd.sd_bus_reply_method_return(call, nullptr);
  }
  return 0;
}

int AnswerAccessible(const Answering& a, sd_bus_message* call, const Object& object,
                     const std::vector<host::AccessibleWindow>& windows) {
  Reply r(a, call);
  if (Is(a, call, kAccessible, "GetRole")) {
    r.Append("u", object.Role());
  } else if (Is(a, call, kAccessible, "GetRoleName") ||
             Is(a, call, kAccessible, "GetLocalizedRoleName")) {
    r.Append("s", object.RoleName());
  } else if (Is(a, call, kAccessible, "GetState")) {
    // The 2 is the array's length, which sd-bus expects ahead of the elements: the low 32 states,
    // then the high 32, where none is set.
    r.Append("au", 2, object.States(), 0u);
  } else if (Is(a, call, kAccessible, "GetChildren")) {
    r.Open('a', "(so)");
    for (const Node& child : object.Children(windows)) AppendRef(r, a.unique_name, PathOf(child));
    r.Close();
  } else if (Is(a, call, kAccessible, "GetChildAtIndex")) {
    std::int32_t index = -1;
    if (a.sd.sd_bus_message_read(call, "i", &index) < 0) return 0;
    const auto children = object.Children(windows);
    if (index >= 0 && static_cast<std::size_t>(index) < children.size()) {
      AppendRef(r, a.unique_name, PathOf(children[static_cast<std::size_t>(index)]));
    } else {
      // A negative index or one past the last child is still answered, with the null path.
      AppendRef(r, a.unique_name, kNullPath);
    }
  } else if (Is(a, call, kAccessible, "GetIndexInParent")) {
    r.Append("i", object.IndexInParent(windows));
  } else if (Is(a, call, kAccessible, "GetRelationSet")) {
    // Even an empty array has to state its element type, hence a container opened and closed with
    // nothing in it.
    r.Open('a', "(ua(so))");
    r.Close();
  } else if (Is(a, call, kAccessible, "GetAttributes")) {
    r.Open('a', "{ss}");
    r.Close();
  } else if (Is(a, call, kAccessible, "GetApplication")) {
    AppendRef(r, a.unique_name, kRootPath);
  } else if (Is(a, call, kAccessible, "GetInterfaces")) {
    r.Open('a', "s");
    for (const char* i : object.Interfaces()) r.Append("s", i);
    r.Close();
  } else if (Is(a, call, kApplication, "GetLocale")) {
    // Only the application gets here, since Answer lets a call through only on an interface the
    // node implements.
    r.Append("s", "");
  } else {
    return 0;
  }
  return r.Send();
}

int AnswerComponent(const Answering& a, sd_bus_message* call, const Object& object, bool frame) {
  Reply r(a, call);
  std::uint32_t coords = kScreen;
  if (Is(a, call, kComponent, "GetExtents")) {
    if (a.sd.sd_bus_message_read(call, "u", &coords) < 0) return 0;
    const host::PixelRect e = object.Extents(coords);
    r.Append("(iiii)", e.x, e.y, e.width, e.height);
  } else if (Is(a, call, kComponent, "GetPosition")) {
    if (a.sd.sd_bus_message_read(call, "u", &coords) < 0) return 0;
    const host::PixelRect e = object.Extents(coords);
    r.Append("ii", e.x, e.y);
  } else if (Is(a, call, kComponent, "GetSize")) {
    // The size is the same in all coordinates; the window's spare asking the backend for a
    // position.
    const host::PixelRect e = object.Extents(kWindow);
    r.Append("ii", e.width, e.height);
  } else if (Is(a, call, kComponent, "Contains")) {
    std::int32_t x = 0, y = 0;
    if (a.sd.sd_bus_message_read(call, "iiu", &x, &y, &coords) < 0) return 0;
    const host::PixelRect e = object.Extents(coords);
    // The point and the rectangle are in the same coordinates, and the right and bottom edges are
    // outside: x 10 with width 20 covers 10 to 29. An empty rectangle contains nothing.
    r.Append("b", x >= e.x && x < e.x + e.width && y >= e.y && y < e.y + e.height);
  } else if (Is(a, call, kComponent, "GetLayer")) {
    r.Append("u", frame ? kLayerWindow : kLayerWidget);
  } else if (Is(a, call, kComponent, "GetMDIZOrder")) {
    r.Append("n", static_cast<std::int16_t>(0));
  } else if (Is(a, call, kComponent, "GrabFocus")) {
    r.Append("b", 0);
  } else if (Is(a, call, kComponent, "GetAlpha")) {
    r.Append("d", 1.0);
  } else {
    return 0;
  }
  return r.Send();
}

int AnswerText(const Answering& a, sd_bus_message* call, const std::string& text) {
  Reply r(a, call);
  if (Is(a, call, kText, "GetText")) {
    std::int32_t start = 0, end = 0;
    if (a.sd.sd_bus_message_read(call, "ii", &start, &end) < 0) return 0;
    // The temporary string lives to the end of the statement, and appending copies it into the
    // message.
    r.Append("s", Characters(text, start, end).c_str());
  } else if (Is(a, call, kText, "GetCharacterAtOffset")) {
    std::int32_t offset = 0;
    if (a.sd.sd_bus_message_read(call, "i", &offset) < 0) return 0;
    r.Append("i", CharacterAt(text, offset));
  } else if (Is(a, call, kText, "GetCaretOffset")) {
    r.Append("i", 0);
  } else {
    return 0;
  }
  return r.Send();
}

// The node must be an enabled control, which Answer has made sure of through Implements. The one
// action is the click, at index 0.
int AnswerAction(const Answering& a, sd_bus_message* call, const Node& node) {
  Reply r(a, call);
  std::int32_t index = 0;
  if (Is(a, call, kAction, "GetActions")) {
    r.Open('a', "(sss)");
    r.Append("(sss)", kClick, "Click", "");
    r.Close();
    return r.Send();
  }
  const bool described =
      Is(a, call, kAction, "GetName") || Is(a, call, kAction, "GetLocalizedName") ||
      Is(a, call, kAction, "GetDescription") || Is(a, call, kAction, "GetKeyBinding");
  const bool act = Is(a, call, kAction, "DoAction");
  if (!described && !act) return 0;
  // The members left at this point all take an index as their one argument, so it is read once for
  // them.
  if (a.sd.sd_bus_message_read(call, "i", &index) < 0) return 0;
  if (described) {
    const char* what = index != 0                                 ? ""
                       : Is(a, call, kAction, "GetName")          ? kClick
                       : Is(a, call, kAction, "GetLocalizedName") ? "Click"
                                                                  : "";
    r.Append("s", what);
    return r.Send();
  }
  // Any index but 0 is answered with false and clicks nothing.
  r.Append("b", index == 0);
  const int sent = r.Send();
  // After the answer: the click's handlers may close the window.
  if (index == 0) a.host.ClickControl(node.window->id, node.control);
  return sent;
}

}  // namespace

std::string WindowPath(host::WindowId window) {
  // Window 5 gives a path ending in /w5, and its control 2 one ending in /w5c2. Resolve compares
  // against these, so a change of form here needs its pattern changed too.
  return std::string(kObjectsPrefix) + "/w" + std::to_string(window);
}

std::string ControlPath(host::WindowId window, std::size_t control) {
  return WindowPath(window) + "c" + std::to_string(control);
}

int AnswerCache(const SdBus& sd, sd_bus_message* call) {
  if (sd.sd_bus_message_is_method_call(call, "org.a11y.atspi.Cache", "GetItems") <= 0) return 0;
  sd_bus_message* reply = nullptr;
  if (sd.sd_bus_message_new_method_return(call, &reply) < 0) return -1;
  // The signature of one cache item, which the array must carry though it holds none. After a
  // failure the later steps are skipped, and the message is still released below.
  int r = sd.sd_bus_message_open_container(reply, 'a', "((so)(so)(so)iiassusau)");
  if (r >= 0) r = sd.sd_bus_message_close_container(reply);
  if (r >= 0) r = sd.sd_bus_send(nullptr, reply, nullptr);
  sd.sd_bus_message_unref(reply);
  return r < 0 ? r : 1;
}

int Answer(const Answering& a, sd_bus_message* call) {
  const char* path = a.sd.sd_bus_message_get_path(call);
  if (path == nullptr) return 0;
  const std::vector<host::AccessibleWindow> windows = a.host.AccessibleWindows();
  // The node points into `windows`, which therefore stays alive, unchanged, until the answer is
  // done.
  const std::optional<Node> node = Resolve(windows, path);
  if (!node) return 0;
  const Object object(a, *node);
  const char* iface = a.sd.sd_bus_message_get_interface(call);
  // D-Bus lets a method call leave out its interface; such a call is not answered here.
  if (iface == nullptr) return 0;
  // Has to come before the Implements test: no object lists the properties interface among its
  // own, so the test would refuse it.
  if (std::strcmp(iface, kProperties) == 0) return AnswerProperties(a, call, object);
  if (!object.Implements(iface)) return 0;
  if (std::strcmp(iface, kAccessible) == 0 || std::strcmp(iface, kApplication) == 0) {
    return AnswerAccessible(a, call, object, windows);
  }
  if (std::strcmp(iface, kComponent) == 0) {
    return AnswerComponent(a, call, object, node->kind == Node::kFrame);
  }
  if (std::strcmp(iface, kText) == 0) return AnswerText(a, call, node->Control().text);
  if (std::strcmp(iface, kAction) == 0) return AnswerAction(a, call, *node);
  return 0;
}

}  // namespace orv::a11y
