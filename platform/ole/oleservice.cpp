/*
 * Creates the single service on first use and registers its clipboard formats in the constructor.
 */
#include "oleservice.h"

#include "application.h"
#include "clipbrd.h"

namespace {

TOleService *service = nullptr;

} // namespace

TOleService::TOleService(TComponent *owner) : TComponent(owner)
{
    embeddedObjectFormat_ = RegisterClipboardFormat("Embedded Object");
    linkSourceFormat_ = RegisterClipboardFormat("Link Source");
    pictureFormat_ = RegisterClipboardFormat("image/png");
}

TOleService::~TOleService()
{
    // Resetting the pointer keeps OleService from returning a destroyed service; a further
    // instance leaves the shared one alone.
    if (service == this)
        service = nullptr;
}

void InitOle()
{
    OleService();
}

TOleService *OleService()
{
    if (!service)
        service = new TOleService(Application);
    return service;
}
