-- Drives Neovim's own LSP client against `orvek-codegen lsp`: opens the task
-- file named by $ORVEK_TASK, waits for the diagnostics the server
-- publishes, asks for a completion at the step's function and writes what it
-- received, one line each, to $ORVEK_OUT:
--   diagnostic LINE:COLUMN-LINE:COLUMN SEVERITY MESSAGE
--   completion LABEL
local lines = {}
local function say(text)
  table.insert(lines, text)
end

vim.cmd('edit ' .. vim.fn.fnameescape(vim.env.ORVEK_TASK))
local buffer = vim.api.nvim_get_current_buf()
local client = vim.lsp.start_client({
  name = 'orvek-codegen',
  cmd = { vim.env.ORVEK_CODEGEN, 'lsp' },
  root_dir = vim.fn.fnamemodify(vim.env.ORVEK_TASK, ':h'),
})
if client == nil then
  say('no client')
else
  vim.lsp.buf_attach_client(buffer, client)
  vim.wait(10000, function()
    return #vim.diagnostic.get(buffer) > 0
  end, 20)
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    say(string.format('diagnostic %d:%d-%d:%d %d %s', d.lnum, d.col, d.end_lnum, d.end_col,
      d.severity, d.message))
  end
  local text = vim.api.nvim_buf_get_lines(buffer, 0, 1, false)[1]
  local character = string.find(text, '"function": "', 1, true) + 13
  local answers = vim.lsp.buf_request_sync(buffer, 'textDocument/completion', {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
    position = { line = 0, character = character },
  }, 10000)
  for _, answer in pairs(answers or {}) do
    for _, item in ipairs(answer.result or {}) do
      say('completion ' .. item.label)
    end
  end
  vim.lsp.stop_client(client)
  vim.wait(5000, function()
    return vim.lsp.client_is_stopped(client)
  end, 20)
end
vim.fn.writefile(lines, vim.env.ORVEK_OUT)
vim.cmd('qall!')
