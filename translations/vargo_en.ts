<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Campos</name>
    <message>
        <source>Código</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Razão Social</source>
        <translation>Company name</translation>
    </message>
    <message>
        <source>Nome Fantasia</source>
        <translation>Trade name</translation>
    </message>
    <message>
        <source>Cidade</source>
        <translation>City</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Unidade</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Equipe</source>
        <translation>Team</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Número</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Série</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>Emissão</source>
        <translation>Issue date</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Código Representante</source>
        <translation>Agent code</translation>
    </message>
    <message>
        <source>Código Cliente</source>
        <translation>Customer code</translation>
    </message>
    <message>
        <source>Código Produto</source>
        <translation>Product code</translation>
    </message>
    <message>
        <source>Código Equipe</source>
        <translation>Team code</translation>
    </message>
</context>
<context>
    <name>EspelhoHost</name>
    <message>
        <source>A nota %1 tem mais itens do que cabem na área de itens do formulário %2: os itens foram impressos sobre os quadros abaixo dela e o espelho não fica legível.</source>
        <translation>Invoice %1 has more items than fit in the item area of the %2 form: the items were printed over the boxes below it and the mirror is not legible.</translation>
    </message>
    <message>
        <source>As notas %1 têm mais itens do que cabem na área de itens do formulário %2: os itens foram impressos sobre os quadros abaixo dela e os espelhos delas não ficam legíveis.</source>
        <translation>Invoices %1 have more items than fit in the item area of the %2 form: the items were printed over the boxes below them and their mirrors are not legible.</translation>
    </message>
</context>
<context>
    <name>EspelhoWindow</name>
    <message>
        <source>Espelho de Nota Fiscal de Saída</source>
        <translation>Outgoing invoice mirror</translation>
    </message>
    <message>
        <source>&amp;Layout:</source>
        <translation>&amp;Layout:</translation>
    </message>
    <message>
        <source>&amp;Visualizar</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>%1 nota(s) selecionada(s)</source>
        <translation>%1 invoice(s) selected</translation>
    </message>
    <message>
        <source>Nota</source>
        <translation>Invoice</translation>
    </message>
    <message>
        <source>Série</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>Emissão</source>
        <translation>Issued</translation>
    </message>
    <message>
        <source>Cliente</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>Valor total</source>
        <translation>Total amount</translation>
    </message>
    <message>
        <source>Frete</source>
        <translation>Freight</translation>
    </message>
    <message>
        <source>%1 nota(s)</source>
        <translation>%1 invoice(s)</translation>
    </message>
    <message>
        <source>Selecione ao menos uma nota fiscal.</source>
        <translation>Select at least one invoice.</translation>
    </message>
    <message>
        <source>Espelho de Nota Fiscal - %1</source>
        <translation>Invoice mirror - %1</translation>
    </message>
    <message>
        <source>Gerando o espelho de %1 notas...</source>
        <translation>Generating the mirror of %1 invoices...</translation>
    </message>
</context>
<context>
    <name>HostLookups</name>
    <message>
        <source>Pesquisa</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>(nulo: cancelado)</source>
        <translation>(null: cancelled)</translation>
    </message>
    <message>
        <source>Valor escolhido: %1</source>
        <translation>Chosen value: %1</translation>
    </message>
    <message>
        <source>Valor escolhido: %1
Linha: %2</source>
        <translation>Chosen value: %1
Row: %2</translation>
    </message>
    <message>
        <source>Nada escolhido (cancelado).</source>
        <translation>Nothing chosen (cancelled).</translation>
    </message>
    <message>
        <source>Nada escolhido: %1</source>
        <translation>Nothing chosen: %1</translation>
    </message>
    <message>
        <source>Lista devolvida (%1):
%2</source>
        <translation>List returned (%1):
%2</translation>
    </message>
    <message>
        <source>Pesquisa de &amp;clientes...</source>
        <translation>&amp;Customer search...</translation>
    </message>
    <message>
        <source>Pesquisa de &amp;produtos...</source>
        <translation>&amp;Product search...</translation>
    </message>
    <message>
        <source>Pesquisa de &amp;agentes...</source>
        <translation>&amp;Agent search...</translation>
    </message>
    <message>
        <source>&amp;Seleção de agentes para relatório...</source>
        <translation>Agent &amp;selection for report...</translation>
    </message>
</context>
<context>
    <name>HostMainWindow</name>
    <message>
        <source>&amp;Comissões por Liquidação...</source>
        <translation>&amp;Commissions by settlement...</translation>
    </message>
    <message>
        <source>Comissões por Liquidação (&amp;não modal)</source>
        <translation>Commissions by settlement (&amp;non-modal)</translation>
    </message>
    <message>
        <source>&amp;Pesquisas</source>
        <translation>&amp;Lookups</translation>
    </message>
    <message>
        <source>&amp;Espelho de nota fiscal...</source>
        <translation>&amp;Invoice mirror...</translation>
    </message>
    <message>
        <source>Espelho de nota fiscal</source>
        <translation>Invoice mirror</translation>
    </message>
    <message>
        <source>Nenhuma empresa selecionada.</source>
        <translation>No company selected.</translation>
    </message>
    <message>
        <source>Serviços: erro de banco numa janela...</source>
        <translation>Services: database error in a window...</translation>
    </message>
    <message>
        <source>Serviços: falha da contabilização on-line (de propósito)...</source>
        <translation>Services: online accounting failure (on purpose)...</translation>
    </message>
    <message>
        <source>Serviços: exportar consulta (Excel / PDF)...</source>
        <translation>Services: export a query (Excel / PDF)...</translation>
    </message>
    <message>
        <source>Vargo ERP</source>
        <translation>Vargo ERP</translation>
    </message>
    <message>
        <source>&amp;Trabalhos</source>
        <translation>&amp;Jobs</translation>
    </message>
    <message>
        <source>Consulta S&amp;QL...</source>
        <translation>S&amp;QL query...</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Escolha um trabalho no menu Trabalhos.</source>
        <translation>Choose a job in the Jobs menu.</translation>
    </message>
    <message>
        <source>Banco de dados: %1</source>
        <translation>Database: %1</translation>
    </message>
    <message>
        <source>&amp;Empresa:</source>
        <translation>&amp;Company:</translation>
    </message>
    <message>
        <source>Empresa em que as janelas abertas a seguir trabalham</source>
        <translation>Company the windows opened next work for</translation>
    </message>
    <message>
        <source>Consulta SQL</source>
        <translation>SQL query</translation>
    </message>
    <message>
        <source>&amp;Executar</source>
        <translation>&amp;Run</translation>
    </message>
</context>
<context>
    <name>HostServices</name>
    <message>
        <source>Contabilização on-line</source>
        <translation>Online accounting</translation>
    </message>
    <message>
        <source>Sequencial da nota de saída (um inexistente também serve):</source>
        <translation>Sequence number of the outgoing invoice (one that does not exist will do):</translation>
    </message>
    <message>
        <source>Erro de banco numa janela</source>
        <translation>Database error in a window</translation>
    </message>
    <message>
        <source>O botão grava de novo a primeira empresa cadastrada;
a chave repetida vira a mensagem da janela de erro.</source>
        <translation>The button saves the first registered company again;
the repeated key becomes the error window&apos;s message.</translation>
    </message>
    <message>
        <source>&amp;Gravar empresa repetida</source>
        <translation>&amp;Save the company again</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>SELECT a exportar:</source>
        <translation>SELECT to export:</translation>
    </message>
    <message>
        <source>Exportação de consulta</source>
        <translation>Query export</translation>
    </message>
</context>
<context>
    <name>TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Accounting inconsistencies</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
</context>
<context>
    <name>WindowTour</name>
    <message>
        <source>Campo numérico</source>
        <translation>Numeric field</translation>
    </message>
    <message>
        <source>Valor (sem foco):</source>
        <translation>Value (not focused):</translation>
    </message>
    <message>
        <source>Página (com foco):</source>
        <translation>Page (focused):</translation>
    </message>
</context>
<context>
    <name>vargo::commission::ExportacaoComissoes</name>
    <message>
        <source>Imprimindo Comissões ....</source>
        <translation>Printing commissions ....</translation>
    </message>
    <message>
        <source>Imprimindo Abatimentos ....</source>
        <translation>Printing deductions ....</translation>
    </message>
</context>
<context>
    <name>vargo::commission::TF_RComissoesLiquidacaoNovo</name>
    <message>
        <source>Arquivo gerado com sucesso!</source>
        <translation>File written successfully!</translation>
    </message>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>The server&apos;s date/time is very different from this computer&apos;s.</translation>
    </message>
    <message>
        <source>Agente não encontrado! Verifique se o código foi digitado corretamente!</source>
        <translation>Agent not found! Check that the code was typed correctly!</translation>
    </message>
    <message>
        <source>A aliquota não pode ser menor que zero!</source>
        <translation>The rate cannot be less than zero!</translation>
    </message>
    <message>
        <source>A Data inicial não pode ser maior que a final!</source>
        <translation>The start date cannot be after the end date!</translation>
    </message>
    <message>
        <source>Não há dados para a Impressão do Relatório!</source>
        <translation>There is no data to print the report!</translation>
    </message>
    <message>
        <source>Comissões por Liquidação</source>
        <translation>Commissions by settlement</translation>
    </message>
    <message>
        <source>Arquivos Texto (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>&amp;Lay-Out</source>
        <translation>&amp;Layout</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>&amp;Dados</source>
        <translation>&amp;Data</translation>
    </message>
    <message>
        <source>Exportar os dados do relatório (planilha, CSV ou PDF)</source>
        <translation>Export the report&apos;s data (spreadsheet, CSV or PDF)</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Equipe de Venda</source>
        <translation>Sales team</translation>
    </message>
    <message>
        <source>Pesquisa Equipes de Venda</source>
        <translation>Search sales teams</translation>
    </message>
    <message>
        <source>Agente de Vendas</source>
        <translation>Sales agent</translation>
    </message>
    <message>
        <source>Pesquisa Pecuaristas</source>
        <translation>Search sales agents</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>a</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Aliquota (%)</source>
        <translation>Rate (%)</translation>
    </message>
    <message>
        <source>Opção de Impressão</source>
        <translation>Print option</translation>
    </message>
    <message>
        <source>Analítico</source>
        <translation>Detailed</translation>
    </message>
    <message>
        <source>Sintético</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>Agrupamento</source>
        <translation>Grouping</translation>
    </message>
    <message>
        <source>Equipe e Agente de Vendas</source>
        <translation>Sales team and agent</translation>
    </message>
    <message>
        <source>Quebrar Página por Agente de Vendas</source>
        <translation>New page per sales agent</translation>
    </message>
    <message>
        <source>Imprimindo Comissões</source>
        <translation>Printing commissions</translation>
    </message>
    <message>
        <source>&lt;Todas&gt;</source>
        <translation>&lt;All&gt;</translation>
    </message>
    <message>
        <source>&lt;Todos&gt;</source>
        <translation>&lt;All&gt;</translation>
    </message>
    <message>
        <source>Operação não permitida! 
É necessário informar um agente para exportar os registros.</source>
        <translation>Operation not allowed! 
An agent must be given to export the records.</translation>
    </message>
    <message>
        <source>Deseja exportar as comissões do agente %1 para txt? </source>
        <translation>Export agent %1&apos;s commissions to a text file? </translation>
    </message>
    <message>
        <source>Não foi localizado comissões para este agente!</source>
        <translation>No commissions were found for this agent!</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Gerando o relatório: %1 de %2 linhas</source>
        <translation>Generating the report: %1 of %2 rows</translation>
    </message>
    <message>
        <source>Equipe de venda não encontrada! Verifique se o código foi digitado corretamente!</source>
        <translation>Sales team not found! Check that the code was typed correctly!</translation>
    </message>
</context>
<context>
    <name>vargo::commission::preview</name>
    <message>
        <source>Visualização de Impressão</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Close</translation>
    </message>
</context>
<context>
    <name>vargo::erro::TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copy technical details</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Mensagem do sistema</source>
        <translation>System message</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_Consult_Form5</name>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Find a record</translation>
    </message>
    <message>
        <source>&amp;Detalhes</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>Exibir detalhes do item selecionado</source>
        <translation>Show the details of the selected item</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir os dados da consulta</source>
        <translation>Print the query&apos;s data</translation>
    </message>
    <message>
        <source>&amp;Gráfico</source>
        <translation>&amp;Chart</translation>
    </message>
    <message>
        <source>Exibir o gráfico da consulta</source>
        <translation>Show the query&apos;s chart</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_Global_Form5</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insert a title&gt;</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_Preview</name>
    <message>
        <source>Largura da Página</source>
        <translation>Page width</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Whole page</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Normal size</translation>
    </message>
    <message>
        <source>Visualização</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Paginação</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>Ir para a página ...</source>
        <translation>Go to page ...</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Imprime</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Ir para página ...</source>
        <translation>Go to page ...</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_Print_Form5</name>
    <message>
        <source>Aviso</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>O Arquivo informado já existe. <byte value="xd"/>
Deseja sobrescrever o arquivo existente?</source>
        <translation>The file given already exists. <byte value="xd"/>
Overwrite the existing file?</translation>
    </message>
    <message>
        <source>Informação</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Relatório exportado com sucesso</source>
        <translation>Report exported successfully</translation>
    </message>
    <message>
        <source>.:: Processo Concluído ::.</source>
        <translation>.:: Process finished ::.</translation>
    </message>
    <message>
        <source>Exportação concluída! <byte value="xd"/>
Deseja visualizar a planilha?</source>
        <translation>Export finished! <byte value="xd"/>
Open the spreadsheet?</translation>
    </message>
    <message>
        <source>Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.</source>
        <translation>Error writing the file! Please check that Office or OpenOffice is installed.</translation>
    </message>
    <message>
        <source>Erro ao Gerar Arquivo!<byte value="xd"/></source>
        <translation>Error writing the file!<byte value="xd"/></translation>
    </message>
    <message>
        <source>.:: Advertência ::.</source>
        <translation>.:: Warning ::.</translation>
    </message>
    <message>
        <source>Não foi possível iniciar o Microsoft Excel ou o OpenOffice.<byte value="xd"/>
Verifique se algum destes softwares estão instalado!</source>
        <translation>Microsoft Excel or OpenOffice could not be started.<byte value="xd"/>
Check that one of them is installed!</translation>
    </message>
    <message>
        <source>Relatorio</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>Exibir o relatório em vídeo</source>
        <translation>View the report on video</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>E&amp;xportar</source>
        <translation>&amp;Export</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>&amp;Envia</source>
        <translation>&amp;Send</translation>
    </message>
    <message>
        <source>Enviar E-mail</source>
        <translation>Send E-mail</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_RelatorioExportar</name>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Sal&amp;var</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Formato</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Caminho</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Informação</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Não foi informado o caminho para salvar o arquivo. Por favor, verifique!</source>
        <translation>No path was given to save the file. Please check!</translation>
    </message>
    <message>
        <source>Arquivos PDF (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>Planilhas Excel (*.xlsx)</source>
        <translation>Excel spreadsheets (*.xlsx)</translation>
    </message>
</context>
<context>
    <name>vargo::forms::TF_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the window</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TF_PesquisaGlobal</name>
    <message>
        <source>Conteúdo</source>
        <translation>Containing</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Starting with</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Ending with</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>Error in the filter!</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TF_PesquisaGlobal2</name>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TF_PesquisaGlobal5</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Find a record</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TF_PesquisaGlobal5Report</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Find a record</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Todos</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Nenhum</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>Inverter</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invert the selection</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>Choose one of the states, &quot;Active&quot; or &quot;Inactive&quot;!</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TPesquisaBase</name>
    <message>
        <source>Pesquisa</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Nenhum registro encontrado.</source>
        <translation>No records found.</translation>
    </message>
    <message>
        <source>Nenhum registro encontrado para &quot;%1&quot;.</source>
        <translation>No records found for &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>vargo::lookup::TPesquisaColuna</name>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Uppercase</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Lo&amp;wercase</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Exact</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Starting with</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Ending with</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Containing</translation>
    </message>
</context>
<context>
    <name>vargo::print</name>
    <message>
        <source>Trabalho %1 enviado para a impressora %2 (%3 página(s))</source>
        <translation>Job %1 sent to printer %2 (%3 page(s))</translation>
    </message>
</context>
<context>
    <name>vargo::report::ReportViewer</name>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
</context>
<context>
    <name>vargo::textprinter::PreviewDialog</name>
    <message>
        <source>Visualização de impressão</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>Primeira página (Home)</source>
        <translation>First page (Home)</translation>
    </message>
    <message>
        <source>Página anterior (PgUp)</source>
        <translation>Previous page (PgUp)</translation>
    </message>
    <message>
        <source>Próxima página (PgDn)</source>
        <translation>Next page (PgDn)</translation>
    </message>
    <message>
        <source>Última página (End)</source>
        <translation>Last page (End)</translation>
    </message>
    <message>
        <source>Reduzir (-)</source>
        <translation>Zoom out (-)</translation>
    </message>
    <message>
        <source>Ampliar (+)</source>
        <translation>Zoom in (+)</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir as páginas</source>
        <translation>Print the pages</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Fechar a visualização</source>
        <translation>Close the preview</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source> (%1 folhas)</source>
        <translation> (%1 sheets)</translation>
    </message>
</context>
<context>
    <name>vargo::textprinter::TRDprint</name>
    <message>
        <source>Impressão</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Enviando página %1 de %2...</source>
        <translation>Sending page %1 of %2...</translation>
    </message>
    <message>
        <source>Impressão concluída</source>
        <translation>Printing finished</translation>
    </message>
    <message>
        <source>Impresso em %1</source>
        <translation>Printed to %1</translation>
    </message>
    <message>
        <source>Nada foi impresso.</source>
        <translation>Nothing was printed.</translation>
    </message>
</context>
</TS>
