#pragma once
// The OLE service: started before the first form, it registers the object clipboard formats
// and knows which container it currently serves.
#include "classes.h"

#include <cstdint>

class TOleContainer;

// The object layer's service object, owned by the application.
class TOleService : public TComponent {
public:
    explicit TOleService(TComponent *owner);
    ~TOleService() override;
    std::uint16_t embeddedObjectFormat() const { return embeddedObjectFormat_; }
    std::uint16_t linkSourceFormat() const { return linkSourceFormat_; }
    // The clipboard format under which a picture of the object travels ("image/png").
    std::uint16_t pictureFormat() const { return pictureFormat_; }
    // The container last activated or focused: its object's status texts are reported.
    TOleContainer *current() const { return current_; }
    void setCurrent(TOleContainer *container) { current_ = container; }

private:
    std::uint16_t embeddedObjectFormat_ = 0, linkSourceFormat_ = 0, pictureFormat_ = 0;
    TOleContainer *current_ = nullptr;
};

// The unit start-up of the object layer: creates the service (see OleService).
void InitOle();
// The service, created owned by Application on first use.
TOleService *OleService();
