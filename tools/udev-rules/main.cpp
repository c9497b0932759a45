// Writes the udev rules that let the logged-in user open the nodes of the
// catalogue's devices, and only those: one line per USB vendor and product,
// tagged "uaccess" (never a world-readable or world-writable mode).
//
//   koru-udev-rules OUTPUT          the hidraw nodes of every device of
//                                   DeviceInterfaceTable (installed with the program)
//   koru-udev-rules --input OUTPUT  the event nodes of the keyboards and mice,
//                                   for recording macros outside the program's
//                                   window on Wayland: opt-in, never installed
//                                   into the rules folder by the build
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/DeviceCatalogue.h"

namespace {

using ProductList = std::vector<std::pair<uint16_t, uint16_t>>;

constexpr char kHidrawHeader[] =
    "# KORU7315: access for the logged-in user to the hidraw nodes of the supported\n"
    "# keyboard, mouse (and their 2.4 GHz receivers), mouse pad and headset.\n"
    "# Generated from the device catalogue; do not edit.\n";
constexpr char kHidrawLine[] =
    "KERNEL==\"hidraw*\", SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"%04x\", "
    "ATTRS{idProduct}==\"%04x\", TAG+=\"uaccess\"\n";

constexpr char kInputHeader[] =
    "# KORU7315, optional: lets every program of the logged-in user read the input\n"
    "# events of the supported keyboard and mouse (and their receivers), that is\n"
    "# every key typed on them, so that macros can be recorded outside the\n"
    "# program's window on Wayland. No other input device is opened. Install it\n"
    "# only if you want that (see the README, \"Recording macros on Wayland\").\n"
    "# Generated from the device catalogue; do not edit.\n";
constexpr char kInputLine[] =
    "SUBSYSTEM==\"input\", KERNEL==\"event*\", ATTRS{idVendor}==\"%04x\", "
    "ATTRS{idProduct}==\"%04x\", TAG+=\"uaccess\"\n";

ProductList AllProducts() {
  std::set<std::pair<uint16_t, uint16_t>> products;
  for (const InterfaceSlot& row : DeviceInterfaceTable) products.emplace(row.vendorId, row.productId);
  return {products.begin(), products.end()};
}

// Written through a temporary file, so that a failed run leaves no half file behind.
int WriteRules(const std::string& target, const char* header, const char* lineFormat, const ProductList& products) {
  const std::string temporary = target + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << header;
    for (const auto& [vendor, product] : products) {
      char line[160];
      std::snprintf(line, sizeof line, lineFormat, vendor, product);
      out << line;
    }
    if (!out.flush()) {
      std::cerr << "koru-udev-rules: cannot write " << temporary << "\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::cerr << "koru-udev-rules: cannot replace " << target << "\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--input") {
    return WriteRules(argv[2], kInputHeader, kInputLine, KeyboardAndMouseProducts());
  }
  if (argc != 2 || std::string_view(argv[1]).starts_with("-")) {
    std::cerr << "usage: koru-udev-rules [--input] OUTPUT\n";
    return 2;
  }
  return WriteRules(argv[1], kHidrawHeader, kHidrawLine, AllProducts());
}
