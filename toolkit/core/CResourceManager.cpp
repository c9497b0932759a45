/*
 * Holds the skin's id-to-file tables for XML layouts and images, read from res.xml, and a table of
 * translated texts read from a language file. Path lookups fall back to the normalized id itself,
 * so callers may pass either an id or a plain path. GetText tries the loaded texts, then the
 * optional query object, then returns the id. After a language load, ReloadText marks
 * resource-text controls in every window for update and repaints each window. The single instance
 * is reached through GetInstance.
 */
#include "toolkit/core/CResourceManager.h"

#include <pugixml.hpp>

#include "platform/DebugOutput.h"
#include "toolkit/core/CControlUI.h"
#include "toolkit/core/CPaintManagerUI.h"

using koru::ui::EqualsNoCase;

CResourceManager& CResourceManager::GetInstance() {
  // A function-local static, built on the first call.
  static CResourceManager instance;
  return instance;
}

bool CResourceManager::LoadResource(const std::string& skinFolder) {
  // Both indexes are emptied first, so a failed load leaves them empty.
  m_xmlIndex.clear();
  m_imageIndex.clear();
  pugi::xml_document doc;
  std::string path = koru::ui::JoinPath(skinFolder, "res.xml");
  pugi::xml_parse_result parsed = doc.load_file(path.c_str());
  if (!parsed) {
    if (koru::DebugOutputEnabled()) koru::DebugOutput("res.xml not loaded: " + path + ": " + parsed.description());
    return false;
  }
  for (pugi::xml_node node : doc.document_element().children()) {
    std::string id = node.attribute("id").as_string();
    std::string file = node.attribute("file").as_string();
    // Entries lacking an id or a file are skipped; for a repeated id, the last file read wins.
    if (id.empty() || file.empty()) continue;
    // Element names match without regard to case; other elements are ignored.
    if (EqualsNoCase(node.name(), "xml")) m_xmlIndex[id] = koru::ui::NormalizePath(file);
    else if (EqualsNoCase(node.name(), "image")) m_imageIndex[id] = koru::ui::NormalizePath(file);
  }
  return true;
}

std::string CResourceManager::GetXmlPath(std::string_view id) const {
  auto it = m_xmlIndex.find(std::string(id));
  // An id that is not in the index is treated as a path.
  return it != m_xmlIndex.end() ? it->second : koru::ui::NormalizePath(id);
}

std::string CResourceManager::GetImagePath(std::string_view id) const {
  auto it = m_imageIndex.find(std::string(id));
  return it != m_imageIndex.end() ? it->second : koru::ui::NormalizePath(id);
}

bool CResourceManager::LoadLanguage(const std::string& path) {
  std::string full = path;
  // A path not starting with '/' is taken relative to the resource path; an empty path stays empty
  // and fails to load.
  if (!full.empty() && full.front() != '/') full = koru::ui::JoinPath(CPaintManagerUI::GetResourcePath(), path);
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_file(full.c_str());
  if (!parsed) {
    if (koru::DebugOutputEnabled())
      koru::DebugOutput("language file not loaded: " + full + ": " + parsed.description());
    return false;
  }
  std::unordered_map<std::string, std::string> texts;
  for (pugi::xml_node node : doc.document_element().children("Text")) {
    std::string id = node.attribute("id").as_string();
    if (id.empty()) continue;
    pugi::xml_attribute value = node.attribute("value");
    // A value attribute takes precedence over the element's text; a repeated id keeps the last
    // entry.
    texts[id] = value ? value.as_string() : node.text().as_string();
  }
  // The new table is swapped in only after a successful parse, so a failed load keeps the previous
  // texts.
  m_texts.swap(texts);
  return true;
}

std::string CResourceManager::GetText(std::string_view id, std::string_view type) const {
  auto it = m_texts.find(std::string(id));
  if (it != m_texts.end()) return it->second;
  if (m_pQuery) {
    // The query object is asked only for ids missing from the table.
    if (std::optional<std::string> text = m_pQuery->QueryControlText(id, type)) return *text;
  }
  return std::string(id);
}

bool CResourceManager::HasText(std::string_view id) const { return m_texts.count(std::string(id)) != 0; }

void CResourceManager::ReloadText() {
  // Texts are resolved when read; what must happen is a relayout and repaint
  // of every window, since translated texts have other lengths.
  for (CPaintManagerUI* manager : CPaintManagerUI::GetAllManagers()) {
    if (CControlUI* root = manager->GetRoot()) {
      root->FindControl(
          [](CControlUI* control) -> CControlUI* {
            if (control->IsResourceText()) control->NeedUpdate();
            return nullptr;
          },
          UIFIND_ALL);
    }
    // The window is updated and repainted even when it has no root.
    manager->NeedUpdate();
    manager->Invalidate();
  }
}

void CResourceManager::ResetTexts() { m_texts.clear(); }
