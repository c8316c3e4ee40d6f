#pragma once

#include <memory>

class OsManagedObjectModel;

// The "PLBookInfo" entity model: the book record, its documents, navigation
// entries, landmarks, physical pages, media-overlay elements and page counts.
class PLBookInfoModel {
public:
    static std::shared_ptr<OsManagedObjectModel> create();
    // Registers the model under "PLBookInfo" and the record classes for
    // their entity names. Safe to call more than once.
    static void registerModel();
};
